// Identity and factory of the test plug-in.
#include <cstring>

#include "kit/plugin.h"
#include "kit/plugin_info.h"
#include "platform/platform.h"
#include "test_effect_registry.h"

namespace testfx {
std::vector<Registration>& registry() {
  static std::vector<Registration> list;
  return list;
}
}  // namespace testfx

namespace kit {

namespace {
Plugin* createSelected() {
  const auto wanted = platform::getEnv("TARNFX_TEST_EFFECT");
  for (const auto& r : testfx::registry()) {
    if (!wanted || *wanted == r.name) return r.create();
  }
  return nullptr;
}
}  // namespace

const PluginDescriptor& pluginDescriptor() {
  static const PluginDescriptor descriptor = {
      {2, 1, {'T', 'X', '0', '1'}, "Tarn Test FX", ffgl::FF_EFFECT},
      {1, 0, "", "", 0, nullptr},
      true,
      &createSelected,
  };
  return descriptor;
}

}  // namespace kit
