// The plainest framework effect, with no parameters of its own.
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "test_effect_registry.h"

namespace {
class PassThrough : public fx::FXBase {
 public:
  PassThrough() { DefineEffect(glsl::tests_effects_passthrough, 0, 0, 2); }
};
}  // namespace

TARNFX_TEST_EFFECT("passthrough", PassThrough);
