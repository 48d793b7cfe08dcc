// An effect with all three memory passes on, whose picture shows what they hold (see
// memory_probe.glsl). Values beyond 0..1 need a float host framebuffer.
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "test_effect_registry.h"

namespace {
class MemoryProbe : public fx::FXBase {
 public:
  MemoryProbe() {
    AddRangeParam("Show", 0.0f, 1.0f, 0.0f);
    AddRangeParam("Delay", 0.0f, 1.0f, 0.1f);
    AddRangeParam("Pre_Value", -1e7f, 1e7f, 0.0f);
    AddRangeParam("State_Bias", -1e7f, 1e7f, 0.0f);
    EnableHistory(3, 0.5f, 0.1);
    EnablePre(0.5f, 1036800, 32, 16);  // fixed size: full floats
    EnableState(1.0f, 2);
    DefineEffect(glsl::tests_effects_memory_probe, 0, 0, 2);
  }
};
}  // namespace

TARNFX_TEST_EFFECT("memory_probe", MemoryProbe);
