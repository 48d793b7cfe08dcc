// An effect that lets the tests read the analysis fields: after each frame it copies the
// target chosen by `Probe` texel for texel into the bottom left of the host's framebuffer
// (use an RGBA32F framebuffer to read the 16-bit float fields exactly). With `Probe_Size`
// above 0.5 it writes the chosen target's size (width, height, 0, 1) into pixel (0, 0)
// instead.
#include <vector>

#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/scoped.h"
#include "pass/texture_units.h"
#include "test_effect_registry.h"

namespace {

enum Source { kOff, kMask, kMotion, kPhys, kPhysCompanion, kInertia, kInput, kReveal };

class FieldProbe : public fx::FXBase {
 public:
  FieldProbe() {
    AddOptionParam("Probe", {"Off", "Mask", "Motion", "Physics", "Physics Companion", "Inertia", "Input", "Reveal"}, 0);
    AddRangeParam("Probe_Size", 0.0f, 1.0f, 0.0f);
    // No Studio 3D; scope kind 0: "Person" with the mask from the input's alpha.
    DefineEffect(glsl::tests_effects_field_probe, 0, 0, 0);
  }

 protected:
  // The reveal field is private to the pipeline; the main program sees it on its unit.
  void BeforeMainDraw() override {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + pass::units::kReveal.unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    revealTexture_ = static_cast<unsigned>(bound);
    glActiveTexture(static_cast<GLenum>(active));
  }

  ffgl::FFResult Render(const kit::HostFrame& frame) override {
    revealTexture_ = 0;
    const ffgl::FFResult result = FXBase::Render(frame);
    const unsigned texture = result == ffgl::FF_SUCCESS ? chosenTexture() : 0;
    if (texture) copyOut(texture, frame.hostFbo, Params().valueOr("Probe_Size", 0.0f) > 0.5f);
    return result;
  }

 private:
  unsigned chosenTexture() const {
    const fields::FieldTargets& t = Fields();
    switch (static_cast<int>(Params().valueOr("Probe", 0.0f) + 0.5f)) {
      case kMask: return t.maskHistory.newest().texture();
      case kMotion: return t.motion.newest().texture();
      case kPhys: return t.phys.newest().texture();
      case kPhysCompanion: return t.physV.newest().texture();
      case kInertia: return t.inertia.texture();
      case kInput: return LastFrame().input;
      case kReveal: return revealTexture_;
      default: return 0;
    }
  }

  static void copyOut(unsigned texture, unsigned hostFbo, bool sizeOnly) {
    GLint w = 0, h = 0;
    {
      kit::ScopedTextureBinding keep(0);
      glBindTexture(GL_TEXTURE_2D, texture);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    }
    kit::ScopedFramebuffer keep;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostFbo);
    if (sizeOnly) {
      const GLfloat size[4] = {static_cast<GLfloat>(w), static_cast<GLfloat>(h), 0.0f, 1.0f};
      GLint box[4] = {0, 0, 0, 0};
      glGetIntegerv(GL_SCISSOR_BOX, box);
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 1, 1);
      glClearBufferfv(GL_COLOR, 0, size);
      glDisable(GL_SCISSOR_TEST);
      glScissor(box[0], box[1], box[2], box[3]);
      return;
    }
    GLuint readFbo = 0;
    glGenFramebuffers(1, &readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &readFbo);
  }

  unsigned revealTexture_ = 0;
};

}  // namespace

TARNFX_TEST_EFFECT("field_probe", FieldProbe);
