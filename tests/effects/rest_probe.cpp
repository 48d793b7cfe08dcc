// An effect with one rest switch, Studio 3D offered and the framework's motion controls, so
// that the tests see which variant of the main program the framework draws with.
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "test_effect_registry.h"

namespace {
class RestProbe : public fx::FXBase {
 public:
  RestProbe() {
    AddRangeParam("Part", 0.0f, 1.0f, 0.0f);
    AddRestSwitch("Part", "FX_PROBE_PART");
    // Studio 3D offered; scope kind 2: the whole frame.
    DefineEffect(glsl::tests_effects_rest_probe, 1, 0, 2);
  }
};
}  // namespace

TARNFX_TEST_EFFECT("rest_probe", RestProbe);
