#include "kit/program.h"

#include <utility>

#include "kit/gl.h"
#include "kit/log.h"
#include "kit/program_cache.h"
#include "platform/platform.h"

namespace kit {

namespace {

// Every error line starts with one of these; a link failure is reported under the fragment
// stage's, and its info log says what did not link.
const char* const kVertexError = "Vertex Shader error: ";
const char* const kGeometryError = "Geometry Shader error: ";
const char* const kFragmentError = "Fragment Shader error: ";

std::string infoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  GLsizei written = 0;
  if (isProgram) {
    glGetProgramInfoLog(object, length, &written, log.data());
  } else {
    glGetShaderInfoLog(object, length, &written, log.data());
  }
  log.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return log;
}

GLuint compileStage(GLenum type, const std::string& text, const char* errorPrefix) {
  GLuint shader = glCreateShader(type);
  if (!shader) return 0;
  const char* src = text.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    logLine(errorPrefix, infoLog(shader, false).c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program::Program(Program&& other) noexcept
    : program_(std::exchange(other.program_, 0u)),
      entry_(std::exchange(other.entry_, nullptr)),
      uniforms_(std::move(other.uniforms_)) {}

Program& Program::operator=(Program&& other) noexcept {
  if (this != &other) {
    release();
    program_ = std::exchange(other.program_, 0u);
    entry_ = std::exchange(other.entry_, nullptr);
    uniforms_ = std::move(other.uniforms_);
  }
  return *this;
}

bool Program::compile(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                      const std::vector<std::string>& varyings) {
  if (vertex.empty()) return false;
  if (fragment.empty() && varyings.empty()) return false;
  release();

  const std::uintptr_t context = platform::currentGlContext();
  std::string key = program_cache::makeKey(vertex, geometry, fragment, varyings.data(), varyings.size());
  unsigned cached = 0;
  if (ProgramCacheEntry* hit = program_cache::acquire(context, key, &cached)) {
    entry_ = hit;
    program_ = cached;
    uniforms_.clear();
    return true;
  }

  GLuint stages[3] = {0, 0, 0};
  auto deleteStages = [&stages] {
    for (GLuint& s : stages) {
      if (s) glDeleteShader(s);
      s = 0;
    }
  };
  stages[0] = compileStage(GL_VERTEX_SHADER, vertex, kVertexError);
  if (!stages[0]) return false;
  if (!geometry.empty()) {
    stages[1] = compileStage(GL_GEOMETRY_SHADER, geometry, kGeometryError);
    if (!stages[1]) {
      deleteStages();
      return false;
    }
  }
  if (!fragment.empty()) {
    stages[2] = compileStage(GL_FRAGMENT_SHADER, fragment, kFragmentError);
    if (!stages[2]) {
      deleteStages();
      return false;
    }
  }

  GLuint program = glCreateProgram();
  if (!program) {
    deleteStages();
    return false;
  }
  for (GLuint s : stages) {
    if (s) glAttachShader(program, s);
  }
  if (!varyings.empty()) {
    std::vector<const char*> names;
    names.reserve(varyings.size());
    for (const auto& v : varyings) names.push_back(v.c_str());
    glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    logLine(kFragmentError, infoLog(program, true).c_str());
    glDeleteProgram(program);
    deleteStages();
    return false;
  }
  for (GLuint s : stages) {
    if (s) glDetachShader(program, s);
  }
  deleteStages();

  entry_ = program_cache::insert(context, std::move(key), program);
  program_ = program;
  uniforms_.clear();
  return true;
}

void Program::release() {
  if (entry_) {
    ProgramCacheEntry* e = std::exchange(entry_, nullptr);
    program_cache::release(e);
  } else if (program_ && glIsProgram(program_)) {
    glDeleteProgram(program_);
  }
  program_ = 0;
  uniforms_.clear();
}

void Program::use() const { glUseProgram(program_); }

int Program::location(const char* uniform) {
  if (!program_) return -1;
  int loc = uniforms_.find(uniform);
  if (loc == UniformCache::kUnknown) {
    loc = glGetUniformLocation(program_, uniform);
    uniforms_.store(uniform, loc);
  }
  return loc;
}

void Program::setInt(const char* uniform, int v) {
  const int loc = location(uniform);
  if (loc >= 0) glUniform1i(loc, v);
}

void Program::setFloat(const char* uniform, float v) {
  const int loc = location(uniform);
  if (loc >= 0) glUniform1f(loc, v);
}

void Program::setVec2(const char* uniform, float x, float y) {
  const int loc = location(uniform);
  if (loc >= 0) glUniform2f(loc, x, y);
}

void Program::setVec4(const char* uniform, float x, float y, float z, float w) {
  const int loc = location(uniform);
  if (loc >= 0) glUniform4f(loc, x, y, z, w);
}

}  // namespace kit
