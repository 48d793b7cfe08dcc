// Shows the default uniforms the kit sends each frame.
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "test_effect_registry.h"

namespace {
class UniformProbe : public fx::FXBase {
 public:
  UniformProbe() { DefineEffect(glsl::tests_effects_uniform_probe, 0, 0, 2); }
};
}  // namespace

TARNFX_TEST_EFFECT("uniform_probe", UniformProbe);
