#include "pass/draw_pass.h"

#include "kit/gl.h"

namespace pass {

void bindTextures(std::initializer_list<TextureUnit> textures) {
  for (const TextureUnit& t : textures) {
    glActiveTexture(GL_TEXTURE0 + t.unit);
    glBindTexture(GL_TEXTURE_2D, t.texture);
  }
  glActiveTexture(GL_TEXTURE0);
}

void unbindTextures(std::initializer_list<TextureUnit> textures) {
  for (const TextureUnit& t : textures) {
    glActiveTexture(GL_TEXTURE0 + t.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

void drawPass(const kit::Quad& quad, unsigned fbo, int x, int y, int w, int h,
              std::initializer_list<TextureUnit> textures) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(x, y, w, h);
  bindTextures(textures);
  quad.draw();
  unbindTextures(textures);
}

void drawPass(const kit::Quad& quad, const kit::RenderTarget& target, std::initializer_list<TextureUnit> textures) {
  drawPass(quad, target.framebuffer(), 0, 0, target.width(), target.height(), textures);
}

}  // namespace pass
