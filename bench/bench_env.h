#pragma once
// What every mode of the benchmark starts from: a current GL context, the input cut-out,
// library copies of the plug-ins, the machine's load and the bare copy as a yardstick.
#include <memory>
#include <string>

#include "bench/copy_baseline.h"
#include "bench/input_sequence.h"
#include "bench/timing.h"
#include "host/gl_context.h"
#include "host/plugin_library.h"

namespace bench {

// A context made current with the host's GL entry points loaded; null (and a message on
// standard error) when there is none.
std::unique_ptr<host::GlContext> startGl();

// The cut-out picture the input is made from (.cache/media/fireman240a.png of the tree).
std::string cutOutPath();

// A private copy of the library at `path`, initialised as a host does; null (and a message
// on standard error) when it cannot be loaded.
std::unique_ptr<host::PluginLibrary> loadPlugin(const std::string& path);

// One-minute load average of the machine; negative when unknown.
double loadAverage();

// Median wall and CPU time of one copy of the input into `out`, bounded by glFinish.
Cost copyMedian(const CopyBaseline& copy, const InputSequence& input, const host::HostFramebuffer& out, int warm,
                int frames);

}  // namespace bench
