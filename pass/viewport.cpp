#include "pass/viewport.h"

#include "kit/gl.h"

namespace pass {

Viewport currentViewport() {
  GLint v[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

void setViewport(const Viewport& viewport) { glViewport(viewport.x, viewport.y, viewport.width, viewport.height); }

}  // namespace pass
