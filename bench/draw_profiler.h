#pragma once
// Every draw of a plug-in frame timed on its own. This program exports glDrawArrays and
// glClear, which the libraries it loads bind to ahead of the GL library's, and hands its
// own glShaderSource, glAttachShader and glBeginQuery to anyone asking glXGetProcAddressARB
// (GLEW, in the plug-ins, asks it for every entry point beyond GL 1.1). Until switched on,
// each of them forwards at once to the driver.
#include <string>
#include <vector>

#include "bench/timing.h"

namespace bench {

struct DrawRecord {
  int group = -1;        // pass-timer section open at the draw (0 stab .. 7 debris); -1: none
  unsigned program = 0;  // the program drawn with; 0 for a clear
  int width = 0, height = 0;  // the viewport
  Cost cost;             // bounded by glFinish before and after
};

// From now on the texts of compiled shaders and the programs they go into are kept, so
// that draws can be named. Call before the libraries compile anything.
void watchPrograms();
// The fragment text of a program linked since watchPrograms; empty when unknown.
const std::string& fragmentText(unsigned program);

// A frame starts: every draw until endDrawProfile waits for the GPU before and after.
void beginDrawProfile();
std::vector<DrawRecord> endDrawProfile();

}  // namespace bench
