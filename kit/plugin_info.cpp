#include "kit/plugin_info.h"

#include <cstring>

namespace kit {

std::string pluginNameField(const ffgl::PluginInfoStruct* info) {
  char name[sizeof info->PluginName + 1] = {};
  if (info) std::memcpy(name, info->PluginName, sizeof info->PluginName);
  return name;
}

}  // namespace kit
