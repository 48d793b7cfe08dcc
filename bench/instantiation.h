#pragma once
// What instantiating costs: the first instance of a freshly loaded library on a context
// against a second one on the same context, which should find its programs in the cache,
// and against one made after both went (an effect taken off and put back), which should too.
#include <string>

#include "host/host_gl.h"
#include "host/plugin_library.h"

namespace bench {

struct InstanceCost {
  double ms = 0;            // the instantiate call, bounded by glFinish
  int programNames = 0;     // program and shader names GL handed out during the call
  int livePrograms = 0;     // programs among them still alive afterwards
};

struct InstantiationFigures {
  InstanceCost first, second, again;
};

// Loads a fresh copy of the plug-in at `pluginPath`, instantiates twice on `out`, releases
// both, then instantiates and releases once more.
bool measureInstantiation(const std::string& pluginPath, const host::HostFramebuffer& out,
                          InstantiationFigures* figures, std::string* error);

}  // namespace bench
