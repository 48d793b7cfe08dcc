// Tests that build framework objects directly need an identity for the kit to report.
#include "kit/plugin_info.h"

namespace kit {
const PluginDescriptor& pluginDescriptor() {
  static const PluginDescriptor descriptor = {
      {2, 1, {'T', 'E', 'S', 'T'}, "Direct Test", ffgl::FF_EFFECT}, {1, 0, "", "", 0, nullptr}, true, nullptr};
  return descriptor;
}
}  // namespace kit
