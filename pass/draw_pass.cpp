#include "pass/draw_pass.h"

#include "kit/gl.h"

namespace pass {

void bindInputs(kit::Program& program, const Inputs& inputs) {
  for (const Input& in : inputs) {
    program.setInt(in.sampler.name, static_cast<int>(in.sampler.unit));
    glActiveTexture(GL_TEXTURE0 + in.sampler.unit);
    glBindTexture(GL_TEXTURE_2D, in.texture);
  }
  glActiveTexture(GL_TEXTURE0);
}

void unbindInputs(const Inputs& inputs) {
  for (const Input& in : inputs) {
    glActiveTexture(GL_TEXTURE0 + in.sampler.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

void drawPass(kit::Program& program, const kit::Quad& quad, unsigned fbo, const Viewport& viewport,
              const Inputs& inputs) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  setViewport(viewport);
  bindInputs(program, inputs);
  quad.draw();
  unbindInputs(inputs);
}

void drawPass(kit::Program& program, const kit::Quad& quad, const kit::RenderTarget& target, const Inputs& inputs) {
  drawPass(program, quad, target.framebuffer(), Viewport{0, 0, target.width(), target.height()}, inputs);
}

void bindOutput(const FrameContext& frame) {
  glBindFramebuffer(GL_FRAMEBUFFER, frame.hostFbo);
  setViewport(frame.viewport);
}

}  // namespace pass
