#include "kit/draw_validation.h"

#include <cstdlib>
#include <string>

#include "kit/gl.h"
#include "kit/log.h"

namespace kit {

void validateBeforeDraw() {
#ifdef TARNFX_VALIDATE_DRAWS
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  const auto name = static_cast<GLuint>(program);
  glValidateProgram(name);
  GLint valid = GL_FALSE, length = 0;
  glGetProgramiv(name, GL_VALIDATE_STATUS, &valid);
  if (valid) return;
  glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
  std::string reason(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(name, length, nullptr, reason.data());
  logLine("Draw validation failed: ", ("program " + std::to_string(name) + ": " + reason.c_str()).c_str());
  std::abort();
#endif
}

}  // namespace kit
