#pragma once
// Scoped GL bindings: each saves what it changes and puts it back on exit.
#include "kit/gl.h"

namespace kit {

// Saves the draw and read framebuffer bindings.
class ScopedFramebuffer {
 public:
  ScopedFramebuffer() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
  }
  ~ScopedFramebuffer() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
  }
  ScopedFramebuffer(const ScopedFramebuffer&) = delete;
  ScopedFramebuffer& operator=(const ScopedFramebuffer&) = delete;

 private:
  GLint draw_ = 0, read_ = 0;
};

class ScopedViewport {
 public:
  ScopedViewport() { glGetIntegerv(GL_VIEWPORT, v_); }
  ~ScopedViewport() { glViewport(v_[0], v_[1], v_[2], v_[3]); }
  ScopedViewport(const ScopedViewport&) = delete;
  ScopedViewport& operator=(const ScopedViewport&) = delete;

 private:
  GLint v_[4] = {0, 0, 0, 0};
};

// Saves the active unit and the 2D texture bound on `unit`; makes `unit` active.
class ScopedTextureBinding {
 public:
  explicit ScopedTextureBinding(unsigned unit) : unit_(unit) {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &prevActive_);
    glActiveTexture(GL_TEXTURE0 + unit_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTexture_);
  }
  ~ScopedTextureBinding() {
    glActiveTexture(GL_TEXTURE0 + unit_);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prevTexture_));
    glActiveTexture(static_cast<GLenum>(prevActive_));
  }
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

 private:
  unsigned unit_;
  GLint prevActive_ = GL_TEXTURE0;
  GLint prevTexture_ = 0;
};

}  // namespace kit
