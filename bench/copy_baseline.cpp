#include "bench/copy_baseline.h"

#include <GL/glew.h>

#include <cstdio>

namespace bench {

namespace {

// The same two triangles as the plug-ins' quad, made from the vertex index.
const char* const kVertex =
    "#version 410 core\n"
    "uniform vec2 maxUV;\n"
    "out vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));\n"
    "    vec2 c = corners[gl_VertexID];\n"
    "    gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);\n"
    "    uv = c * maxUV;\n"
    "}\n";

const char* const kFragment =
    "#version 410 core\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "uniform sampler2D src;\n"
    "void main()\n"
    "{\n"
    "    fragColor = texture(src, uv);\n"
    "}\n";

GLuint stage(GLenum type, const char* text) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "copy baseline: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

bool CopyBaseline::create() {
  const GLuint vs = stage(GL_VERTEX_SHADER, kVertex);
  const GLuint fs = stage(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) return false;
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return false;
  srcLoc_ = glGetUniformLocation(program_, "src");
  maxUVLoc_ = glGetUniformLocation(program_, "maxUV");
  glGenVertexArrays(1, &vao_);
  return true;
}

void CopyBaseline::release() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  program_ = 0;
  vao_ = 0;
}

void CopyBaseline::draw(const host::InputTexture& input, const host::HostFramebuffer& out) const {
  glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
  glViewport(0, 0, out.width, out.height);
  glUseProgram(program_);
  glUniform1i(srcLoc_, 0);
  glUniform2f(maxUVLoc_, static_cast<float>(input.width) / static_cast<float>(input.hardwareWidth),
              static_cast<float>(input.height) / static_cast<float>(input.hardwareHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.name);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace bench
