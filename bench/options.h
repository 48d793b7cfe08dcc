#pragma once
// The benchmark's command line: which mode runs, at which sizes, with which settings.
#include <string>
#include <vector>

#include "bench/scenarios.h"

namespace bench {

struct Size {
  int w, h;
};

struct Options {
  std::vector<Size> sizes = {{1280, 720}, {1920, 1080}, {3840, 2160}};
  bool sizesGiven = false;
  int warm = 10;
  int frames = 20;
  double budgetSeconds = 60;      // per setting and size
  std::vector<std::string> only;  // scenario names; empty = all
  std::string plugin = TARNFX_PLUGIN_PATH;  // the build measured (default: this tree's)

  // A/B mode: the same frames through `plugin` (A) and this other build (B).
  std::string comparePlugin;
  int compareFrames = 8;
  std::string compareDump;  // folder for the pictures of the worst frame of each setting

  // Driver A/B mode: this build on llvmpipe (A) and on the named Mesa driver (B), each side
  // drawn by a child process given --render-frames.
  std::string compareDriver;
  std::string renderFramesDir;  // a child: draw the comparison's frames into this folder

  // Per-pass mode: every draw of `passProfileFrames` frames timed on its own.
  int passProfileFrames = 0;

  // Callgrind part.
  int callgrindFrames = 0;  // > 0: profile mode, meant to run under valgrind
  std::vector<std::string> reports;
};

extern const char* const kUsage;

// False on an unknown option or a malformed value.
bool parseOptions(int argc, char** argv, Options* o);

// The settings chosen with --scenarios, in the benchmark's own order.
std::vector<Scenario> chosenScenarios(const Options& o);

}  // namespace bench
