#pragma once
// The FFGL plug-ins loaded in this process, one per file. Filters that run the same effect
// share its library: the plug-in is loaded and initialised once, and unloaded when the last
// of them lets it go, as hosts do. Two loads of one file would share the plug-in's
// process-wide state anyway (the dynamic loader hands out one copy), and one filter's
// unloading would tell it to deinitialise under the other's live instances.
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_library.h"

namespace obsfx {

struct LoadedEffect {
  std::unique_ptr<host::PluginLibrary> library;
  std::vector<host::ParamInfo> params;
  std::string name;  // as the plug-in reports it (code 0)
};

// The plug-in at `path`, loaded and initialised, or the one already loaded from that file.
// Null with the reason in *error. Let go of it in OBS's graphics context: the last holder
// unloads the plug-in.
std::shared_ptr<const LoadedEffect> loadEffect(const std::string& path, std::string* error);

}  // namespace obsfx
