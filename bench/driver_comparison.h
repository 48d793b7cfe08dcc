#pragma once
// Driver A/B mode: one build of the plug-in on llvmpipe (A) and on another Mesa driver (B),
// zink over lavapipe for one, with the same frames, host times and parameters. A process
// has one driver, chosen when GL starts, so each side's frames are drawn by a child process
// of this program and compared here.
#include "bench/options.h"

namespace bench {

// Prints, per size and setting, the share of pixels within 1/255 and of those further
// apart than 32/255, and the largest difference; 0 when both drivers ran every frame.
int runDriverComparison(const Options& o);

// The child's part: the comparison's frames on this process's driver, written raw into
// o.renderFramesDir.
int renderComparisonFrames(const Options& o);

}  // namespace bench
