// An effect that lets the tests see the debris pieces: with `Probe` above 0.5, after the
// frame it copies the four state stages of the newest step into rows 0..3 (x 0..95) of the
// host's framebuffer.
#include "debris/debris_frame.h"
#include "debris/debris_stage.h"
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/scoped.h"
#include "test_effect_registry.h"

namespace {

class DebrisProbe : public fx::FXBase {
 public:
  explicit DebrisProbe(bool ownMotionParameter = false) {
    AddRangeParam("Probe", 0.0f, 1.0f, 0.0f);
    // An effect with its own Motion_Sens gets no motion field: debris then ignores motion.
    if (ownMotionParameter) AddRangeParam("Motion_Sens", 0.0f, 1.0f, 0.6f);
    // Scope kind 0: "Person" with the mask from the input's alpha, so a cut-out is the body.
    DefineEffect(glsl::tests_effects_debris_probe, 0, 6, 0);
  }

 protected:
  ffgl::FFResult Render(const kit::HostFrame& frame) override {
    const ffgl::FFResult result = FXBase::Render(frame);
    if (result == ffgl::FF_SUCCESS && Params().valueOr("Probe", 0.0f) > 0.5f &&
        Debris().targetsExist()) {
      kit::ScopedFramebuffer keep;
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.hostFbo);
      for (int s = 0; s < 4; ++s) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Debris().stateFramebuffer(s));
        glBlitFramebuffer(0, 0, debris::kDebrisPieces, 1, 0, s, debris::kDebrisPieces, s + 1, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
      }
    }
    return result;
  }
};

class DebrisProbeNoMotion : public DebrisProbe {
 public:
  DebrisProbeNoMotion() : DebrisProbe(true) {}
};

}  // namespace

TARNFX_TEST_EFFECT("debris_probe", DebrisProbe);
TARNFX_TEST_EFFECT("debris_probe_no_motion", DebrisProbeNoMotion);
