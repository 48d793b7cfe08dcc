#pragma once
// Per-pass mode: every draw of a few frames of each setting timed on its own (CPU time of
// the whole process between glFinish calls), named after its program and the pass-timer
// section it falls in, and compared with the bare copy of the same size.
#include "bench/options.h"

namespace bench {

int runPassProfile(const Options& o);

}  // namespace bench
