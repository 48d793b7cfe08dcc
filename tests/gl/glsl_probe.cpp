#include "gl/glsl_probe.h"

#include <GL/glew.h>

#include <memory>

#include "gl/gl_debug.h"
#include "host/gl_context.h"
#include "tests/tools/kit_like_header.h"

namespace probe {
namespace {

// The kit's vertex stage in miniature: a full-target quad with i_uv = quad uv * maxUV.
const char* const kVertex = R"glsl(#version 410 core
uniform vec2 maxUV;
out vec2 i_uv;
void main() {
    vec2 q = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(q * 2.0 - 1.0, 0.0, 1.0);
    i_uv = q * maxUV;
}
)glsl";

GLuint compile(GLenum stage, const std::string& text, std::string* error) {
  const GLuint shader = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  GLsizei written = 0;
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &written, &log[0]);
  log.resize(static_cast<std::size_t>(written));
  if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " compile: " + log;
  glDeleteShader(shader);
  return 0;
}

GLuint link(const std::string& fragment, std::string* error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  GLsizei written = 0;
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), &written, &log[0]);
  log.resize(static_cast<std::size_t>(written));
  if (error) *error = "link: " + log;
  glDeleteProgram(program);
  return 0;
}

GLuint floatTexture(int w, int h, const float* data, GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void setUniform(GLuint program, const Uniform& u) {
  const GLint at = glGetUniformLocation(program, u.name.c_str());
  if (at < 0 || u.values.empty()) return;  // not declared, or compiled away
  if (u.integer) {
    glUniform1i(at, static_cast<GLint>(u.values[0]));
    return;
  }
  switch (u.values.size()) {
    case 1: glUniform1fv(at, 1, u.values.data()); break;
    case 2: glUniform2fv(at, 1, u.values.data()); break;
    case 3: glUniform3fv(at, 1, u.values.data()); break;
    default: glUniform4fv(at, 1, u.values.data()); break;
  }
}

}  // namespace

std::string probeEffect(const std::string& body, const std::string& helpers) {
  return helpers + "\nvec4 probe(vec2 uv, ivec2 px) {\n" + body +
         "\n}\nvoid main() { fragColor = probe(i_uv / maxUV, ivec2(gl_FragCoord.xy)); }\n";
}

std::string fragmentText(const Request& r) {
  std::vector<std::string> parameters = r.parameters;
  const fx::AssemblySwitches all{true, true, true};
  const std::vector<std::string> common =
      testkit::commonParameters(r.program == Program::Main ? r.switches : all);
  parameters.insert(parameters.end(), common.begin(), common.end());
  std::string text = testkit::kitLikeHeader(parameters);
  switch (r.program) {
    case Program::Main: return text + r.defines + fx::assembleMainText(r.effect, r.switches);
    case Program::Pre: return text + fx::assemblePreText(r.effect);
    case Program::State: return text + fx::assembleStateText(r.effect);
    case Program::Points: return text + fx::assemblePointsText(r.effect);
  }
  return text;
}

bool useProbeContext(std::string* error) {
  static std::unique_ptr<host::GlContext> context;
  if (!context) {
    context = testenv::createContext(error);
    if (!context) return false;
  }
  if (!context->makeCurrent()) {
    if (error) *error = "cannot make the probe context current";
    return false;
  }
  return host::loadHostGl(error);
}

std::optional<host::Image> run(const Request& r, std::string* error) {
  if (!useProbeContext(error)) return std::nullopt;
  const GLuint program = link(fragmentText(r), error);
  if (!program) return std::nullopt;

  GLuint target = floatTexture(r.width, r.height, nullptr, GL_NEAREST);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  glUseProgram(program);
  setUniform(program, {"maxUV", {1.0f, 1.0f}});
  setUniform(program, {"resolution", {static_cast<float>(r.width), static_cast<float>(r.height)}});
  for (const Uniform& u : r.uniforms) setUniform(program, u);

  // Unit 0 stays empty: samplers the request leaves unset read nothing but black.
  std::vector<GLuint> textures;
  for (std::size_t i = 0; i < r.textures.size(); ++i) {
    const Texture& t = r.textures[i];
    const GLint unit = static_cast<GLint>(i) + 1;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    textures.push_back(floatTexture(t.image.width, t.image.height, t.image.rgba.data(),
                                    t.nearest ? GL_NEAREST : GL_LINEAR));
    const GLint at = glGetUniformLocation(program, t.sampler.c_str());
    if (at >= 0) glUniform1i(at, unit);
  }
  glActiveTexture(GL_TEXTURE0);

  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glViewport(0, 0, r.width, r.height);
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  host::Image out;
  out.width = r.width;
  out.height = r.height;
  out.rgba.assign(static_cast<std::size_t>(r.width) * r.height * 4, 0.0f);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_FLOAT, out.rgba.data());
  const GLenum glError = glGetError();

  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  for (std::size_t i = 0; i < textures.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i) + 1);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &target);
  glDeleteProgram(program);

  if (!complete || glError != GL_NO_ERROR) {
    if (error) *error = complete ? "GL error " + std::to_string(glError) : "incomplete float target";
    return std::nullopt;
  }
  return out;
}

}  // namespace probe
