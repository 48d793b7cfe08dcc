// Identity and factory of the Tarn Nodeweave plug-in.
#include "effects/nodeweave.h"
#include "kit/plugin_info.h"

namespace plugin {
namespace {
kit::Plugin* createNodeweave() { return new effects::IMAG_Nodeweave(); }
}  // namespace
}  // namespace plugin

namespace kit {

const PluginDescriptor& pluginDescriptor() {
  static const PluginDescriptor descriptor = {
      // API 2.1, id "TN01" (no terminator), 16-character name field, effect.
      {2, 1, {'T', 'N', '0', '1'}, "Tarn Nodeweave", ffgl::FF_EFFECT},
      {1, 0, "", "", 0, nullptr},
      true,
      &plugin::createNodeweave,
  };
  return descriptor;
}

}  // namespace kit
