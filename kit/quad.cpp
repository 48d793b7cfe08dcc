#include "kit/quad.h"

#include "kit/draw_validation.h"
#include "kit/gl.h"

namespace kit {

namespace {
// x, y, z, w, u, v per vertex.
const float kVertices[6][6] = {
    {-1.f, -1.f, 0.f, 1.f, 0.f, 0.f}, {1.f, -1.f, 0.f, 1.f, 1.f, 0.f}, {1.f, 1.f, 0.f, 1.f, 1.f, 1.f},
    {-1.f, -1.f, 0.f, 1.f, 0.f, 0.f}, {1.f, 1.f, 0.f, 1.f, 1.f, 1.f}, {-1.f, 1.f, 0.f, 1.f, 0.f, 1.f},
};
}  // namespace

bool Quad::create() {
  if (vao_) return true;
  GLint prevVao = 0, prevBuffer = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevBuffer);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  if (!vao_ || !vbo_) {
    release();
    return false;
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(static_cast<GLuint>(prevVao));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(prevBuffer));
  return true;
}

void Quad::release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vbo_ = 0;
  vao_ = 0;
}

void Quad::draw() const {
  if (!vao_) return;
  glBindVertexArray(vao_);
  validateBeforeDraw();
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

}  // namespace kit
