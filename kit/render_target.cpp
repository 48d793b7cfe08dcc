/*
 * Creates one colour texture and a framebuffer that draws into it, checks both, and deletes
 * whatever was made if any step fails. `clear` binds that framebuffer only for the call. Every GL
 * binding these methods change is saved and put back through the scoped guards, so the caller's
 * state is left as it was.
 */
#include "kit/render_target.h"

#include "kit/gl.h"
#include "kit/scoped.h"

namespace kit {

bool RenderTarget::create(int width, int height, unsigned internalFormat) {
  release();
  if (width <= 0 || height <= 0) return false;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width > maxSize || height > maxSize) return false;

  // Drains errors left by earlier calls, so the check after the upload sees only errors from this
  // texture.
  while (glGetError() != GL_NO_ERROR) {
  }
  {
    // Binds on unit 0 and puts back the unit's previous texture and active unit when the block
    // ends.
    ScopedTextureBinding tex(0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const bool integer = internalFormat == GL_RGBA32UI;
    const GLenum format = integer ? GL_RGBA_INTEGER : GL_RGBA;
    // For example, GL_RGBA8 uploads as GL_RGBA with GL_UNSIGNED_BYTE, GL_RGBA16F as GL_RGBA with
    // GL_FLOAT, and GL_RGBA32UI as GL_RGBA_INTEGER with GL_UNSIGNED_INT.
    const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : integer ? GL_UNSIGNED_INT : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    // An integer texture is read with texelFetch only, and filtering would leave it incomplete.
    const GLint filter = integer ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With only level 0 allowed, the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  if (glGetError() != GL_NO_ERROR || !texture_) {
    release();
    return false;
  }
  bool complete = false;
  {
    // Restores the draw and read bindings after the completeness check.
    ScopedFramebuffer fb;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // release() deletes both the framebuffer and the texture made above.
  if (!complete) {
    release();
    return false;
  }
  // The size and format are recorded only once every check has passed.
  width_ = width;
  height_ = height;
  format_ = internalFormat;
  return true;
}

void RenderTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  fbo_ = 0;
  texture_ = 0;
  width_ = 0;
  height_ = 0;
  format_ = 0;
}

void RenderTarget::clear(float r, float g, float b, float a) const {
  if (!fbo_) return;
  ScopedFramebuffer fb;
  ScopedViewport vp;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  // The clear colour is global state, so it is read here and written back after the clear.
  GLfloat prev[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, prev);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(prev[0], prev[1], prev[2], prev[3]);
}

}  // namespace kit
