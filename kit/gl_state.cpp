#include "kit/gl_state.h"

#include "kit/gl.h"

namespace kit {

void restoreHostState() {
  constexpr GLuint kUnitsUsed = 16;
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLuint unit = kUnitsUsed; unit-- > 0;) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

}  // namespace kit
