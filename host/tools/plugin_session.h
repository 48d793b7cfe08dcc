#pragma once
// The host side of a render: a headless GL context and the loaded, initialised plug-in.
#include <memory>
#include <string>
#include <vector>

#include "host/gl_context.h"
#include "host/plugin_library.h"

namespace tool {

struct PluginSession {
  std::unique_ptr<host::GlContext> context;
  std::unique_ptr<host::PluginLibrary> library;
  std::vector<host::ParamInfo> params;
  std::string pluginName;  // as the plug-in reports it (code 0)

  // Creates the context, loads the binary and runs the start-up calls of a host.
  static bool open(const std::string& pluginPath, PluginSession& out, std::string* error);
};

// The plug-in beside the running executable, else the one this build produced.
std::string defaultPluginPath();

}  // namespace tool
