/*
 * Runs one full-screen pass. It binds the inputs' textures to their samplers' units, binds the
 * target framebuffer and viewport, draws the quad, then empties those units again.
 */
#include "pass/draw_pass.h"

#include "kit/gl.h"

namespace pass {

void bindInputs(kit::Program& program, const Inputs& inputs) {
  for (const Input& in : inputs) {
    // The sampler uniform is set in whichever program is in use, so the caller must have bound
    // `program`.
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

namespace {

void drawInto(const kit::Quad& quad, unsigned fbo, const Viewport& viewport) {
  // Binding GL_FRAMEBUFFER sets both the draw and the read framebuffer.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  setViewport(viewport);
  quad.draw();
}

Viewport whole(const kit::RenderTarget& target) { return {0, 0, target.width(), target.height()}; }

}  // namespace

void drawPass(kit::Program& program, const kit::Quad& quad, unsigned fbo, const Viewport& viewport,
              const Inputs& inputs) {
  bindInputs(program, inputs);
  drawInto(quad, fbo, viewport);
  // Putting 0 back on each input unit means no input texture stays bound on its unit after the
  // pass.
  unbindInputs(inputs);
}

void drawPass(kit::Program& program, const kit::Quad& quad, const kit::RenderTarget& target, const Inputs& inputs) {
  // The viewport covers the whole target, for example 0, 0, 960, 540 for a 960 x 540 target.
  drawPass(program, quad, target.framebuffer(), whole(target), inputs);
}

void drawInto(const kit::Quad& quad, const kit::RenderTarget& target) {
  drawInto(quad, target.framebuffer(), whole(target));
}

void bindOutput(const FrameContext& frame) {
  glBindFramebuffer(GL_FRAMEBUFFER, frame.hostFbo);
  setViewport(frame.viewport);
}

}  // namespace pass
