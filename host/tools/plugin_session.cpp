#include "host/tools/plugin_session.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "kit/ffgl.h"

namespace tool {

bool PluginSession::open(const std::string& pluginPath, PluginSession& out, std::string* error) {
  std::string why;
  out.context = host::GlContext::create(&why);
  if (!out.context || !out.context->makeCurrent() || !host::loadHostGl(&why)) {
    if (error) *error = "no OpenGL 4.1 core context: " + why;
    return false;
  }
  return load(pluginPath, out, error);
}

bool PluginSession::load(const std::string& pluginPath, PluginSession& out, std::string* error) {
  std::string why;
  out.library = host::PluginLibrary::load(pluginPath, false, &why);
  if (!out.library || !out.library->initialise(&why)) {
    if (error) *error = "the plug-in could not be loaded: " + why;
    return false;
  }
  out.params = out.library->queryParameters();
  const auto* info =
      static_cast<const ffgl::PluginInfoStruct*>(out.library->call(ffgl::FF_GET_INFO, 0u).PointerValue);
  if (info) out.pluginName = std::string(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
  return true;
}

std::string defaultPluginPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = self.parent_path() / "TarnNodeweave.so";
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
#ifdef TARNFX_DEFAULT_PLUGIN
  return TARNFX_DEFAULT_PLUGIN;
#else
  return "TarnNodeweave.so";
#endif
}

}  // namespace tool
