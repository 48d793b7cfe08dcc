#include "gl_census.h"

#include <GL/glew.h>

#include <algorithm>
#include <sstream>

namespace testenv {

namespace {

template <typename Is>
int countAlive(GLuint from, GLuint to, Is is) {
  int n = 0;
  for (GLuint name = std::max<GLuint>(from, 1); name < to; ++name) {
    if (is(name) == GL_TRUE) ++n;
  }
  return n;
}

GLuint freshTexture() {
  GLuint n = 0;
  glGenTextures(1, &n);
  glDeleteTextures(1, &n);
  return n;
}
GLuint freshFramebuffer() {
  GLuint n = 0;
  glGenFramebuffers(1, &n);
  glDeleteFramebuffers(1, &n);
  return n;
}
GLuint freshVertexArray() {
  GLuint n = 0;
  glGenVertexArrays(1, &n);
  glDeleteVertexArrays(1, &n);
  return n;
}
GLuint freshBuffer() {
  GLuint n = 0;
  glGenBuffers(1, &n);
  glDeleteBuffers(1, &n);
  return n;
}
GLuint freshQuery() {
  GLuint n = 0;
  glGenQueries(1, &n);
  glDeleteQueries(1, &n);
  return n;
}
GLuint freshProgram() {
  const GLuint n = glCreateProgram();
  glDeleteProgram(n);
  return n;
}

}  // namespace

bool GlCensus::operator==(const GlCensus& o) const {
  return programs == o.programs && shaders == o.shaders && textures == o.textures &&
         framebuffers == o.framebuffers && vertexArrays == o.vertexArrays && buffers == o.buffers &&
         queries == o.queries;
}

std::string GlCensus::describe() const {
  std::ostringstream out;
  out << "programs " << programs << ", shaders " << shaders << ", textures " << textures << ", framebuffers "
      << framebuffers << ", vertex arrays " << vertexArrays << ", buffers " << buffers << ", queries " << queries;
  return out.str();
}

GlNameMarks nextGlNames() {
  GlNameMarks m;
  m.programs = freshProgram();
  m.textures = freshTexture();
  m.framebuffers = freshFramebuffer();
  m.vertexArrays = freshVertexArray();
  m.buffers = freshBuffer();
  m.queries = freshQuery();
  return m;
}

GlCensus takeGlCensus() {
  constexpr GLuint kMargin = 256;
  GlNameMarks to = nextGlNames();
  for (unsigned* m : {&to.programs, &to.textures, &to.framebuffers, &to.vertexArrays, &to.buffers, &to.queries}) {
    *m += kMargin;
  }
  return takeGlCensus(GlNameMarks{}, to);
}

GlCensus takeGlCensus(const GlNameMarks& from, const GlNameMarks& to) {
  GlCensus c;
  c.programs = countAlive(from.programs, to.programs, [](GLuint n) { return glIsProgram(n); });
  c.shaders = countAlive(from.programs, to.programs, [](GLuint n) { return glIsShader(n); });
  c.textures = countAlive(from.textures, to.textures, [](GLuint n) { return glIsTexture(n); });
  c.framebuffers = countAlive(from.framebuffers, to.framebuffers, [](GLuint n) { return glIsFramebuffer(n); });
  c.vertexArrays = countAlive(from.vertexArrays, to.vertexArrays, [](GLuint n) { return glIsVertexArray(n); });
  c.buffers = countAlive(from.buffers, to.buffers, [](GLuint n) { return glIsBuffer(n); });
  c.queries = countAlive(from.queries, to.queries, [](GLuint n) { return glIsQuery(n); });
  return c;
}

}  // namespace testenv
