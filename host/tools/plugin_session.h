#pragma once
// The host side of a tool: the loaded, initialised plug-in and, for the headless tool, its GL
// context.
#include <memory>
#include <string>
#include <vector>

#include "host/gl_context.h"
#include "host/plugin_library.h"

namespace tool {

struct PluginSession {
  std::unique_ptr<host::GlContext> context;  // null for a host that brings its own
  std::unique_ptr<host::PluginLibrary> library;
  std::vector<host::ParamInfo> params;
  std::string pluginName;  // as the plug-in reports it (code 0)

  // Creates a headless context, then loads the plug-in.
  static bool open(const std::string& pluginPath, PluginSession& out, std::string* error);
  // Loads the binary and runs the start-up calls of a host (no context is needed for them).
  static bool load(const std::string& pluginPath, PluginSession& out, std::string* error);
};

// The plug-in beside the running executable, else the one this build produced.
std::string defaultPluginPath();

}  // namespace tool
