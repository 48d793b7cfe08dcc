// Every wrapper stage compiled in: Studio 3D offered, framework motion, generic inertia.
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "test_effect_registry.h"

namespace {
class AllStages : public fx::FXBase {
 public:
  AllStages() { DefineEffect(glsl::tests_effects_all_stages, 1, 0, 1); }
};
}  // namespace

TARNFX_TEST_EFFECT("all_stages", AllStages);
