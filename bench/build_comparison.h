#pragma once
// A/B mode: the same input frames, host times and parameters through two builds of the
// plug-in, every output read back and compared pixel by pixel.
#include "bench/options.h"

namespace bench {

// Prints, per size and setting, the share of pixels within 1/255 and the largest
// difference; 0 when both builds ran every frame, 1 otherwise.
int runComparison(const Options& o);


}  // namespace bench
