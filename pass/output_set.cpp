/*
 * Attaches up to three textures as colour outputs of one framebuffer and enables drawing into each
 * of them.
 */
#include "pass/output_set.h"

#include <cassert>

#include "kit/gl.h"
#include "kit/gl_state.h"

namespace pass {

void OutputSet::bind(std::initializer_list<unsigned> textures) {
  static const GLenum kOutputs[kit::kDrawBuffersUsed] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                         GL_COLOR_ATTACHMENT2};
  // In builds without asserts, the loop below stops at kit::kDrawBuffersUsed instead.
  assert(textures.size() <= kit::kDrawBuffersUsed);
  fbo_.create();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.name());
  GLsizei n = 0;
  for (unsigned texture : textures) {
    if (n == static_cast<GLsizei>(kit::kDrawBuffersUsed)) break;
    glFramebufferTexture2D(GL_FRAMEBUFFER, kOutputs[n], GL_TEXTURE_2D, texture, 0);
    ++n;
  }
  // Enables only the first n outputs: two textures draw into attachments 0 and 1.
  glDrawBuffers(n, kOutputs);
}

}  // namespace pass
