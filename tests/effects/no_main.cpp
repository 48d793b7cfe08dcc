// An effect that cannot compile: instance creation must fail cleanly.
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "test_effect_registry.h"

namespace {
class NoMain : public fx::FXBase {
 public:
  NoMain() { DefineEffect(glsl::tests_effects_no_main, 1, 0, 2); }
};
}  // namespace

TARNFX_TEST_EFFECT("no_main", NoMain);
