#pragma once
// What a plug-in binary registers with the kit: its identity and its factory. Each binary
// defines kit::pluginDescriptor() once.
#include <cstdint>
#include <string>

#include "kit/ffgl.h"

namespace kit {

class Plugin;

struct PluginDescriptor {
  ffgl::PluginInfoStruct info;
  ffgl::PluginExtendedInfoStruct extendedInfo;
  bool supportsSetTime;
  Plugin* (*create)();  // builds one instance (no GL call)
};

const PluginDescriptor& pluginDescriptor();

// The plug-in information record, as code 0 returns it.
inline const ffgl::PluginInfoStruct* pluginInfo() { return &pluginDescriptor().info; }

// The 16-character name field of a record, which need not be terminated; empty without one.
std::string pluginNameField(const ffgl::PluginInfoStruct* info);

}  // namespace kit
