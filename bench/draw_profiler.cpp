#include "bench/draw_profiler.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <cstring>
#include <unordered_map>

namespace bench {

namespace {

using ProcAddressFn = void (*(*)(const GLubyte*))();
using DrawArraysFn = void (*)(GLenum, GLint, GLsizei);
using ClearFn = void (*)(GLbitfield);
using ShaderSourceFn = void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*);
using AttachShaderFn = void (*)(GLuint, GLuint);
using BeginQueryFn = void (*)(GLenum, GLuint);
using GetShaderivFn = void (*)(GLuint, GLenum, GLint*);

template <typename Fn>
Fn nextSymbol(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

ProcAddressFn realProcAddress() {
  static const ProcAddressFn fn = nextSymbol<ProcAddressFn>("glXGetProcAddressARB");
  return fn;
}

template <typename Fn>
Fn driverEntry(const char* name) {
  return reinterpret_cast<Fn>(realProcAddress()(reinterpret_cast<const GLubyte*>(name)));
}

struct State {
  bool watching = false;
  bool profiling = false;
  int group = -1;
  std::unordered_map<GLuint, std::string> shaderText;  // fragment shaders only
  std::unordered_map<GLuint, std::string> programText;
  std::vector<DrawRecord> draws;
};

State& state() {
  static State s;
  return s;
}

void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
  static const auto real = driverEntry<ShaderSourceFn>("glShaderSource");
  real(shader, count, strings, lengths);
  State& s = state();
  if (!s.watching) return;
  static const auto getShaderiv = driverEntry<GetShaderivFn>("glGetShaderiv");
  GLint type = 0;
  getShaderiv(shader, GL_SHADER_TYPE, &type);
  if (type != GL_FRAGMENT_SHADER) return;
  std::string text;
  for (GLsizei i = 0; i < count; ++i) {
    if (!strings[i]) continue;
    text += lengths && lengths[i] >= 0 ? std::string(strings[i], static_cast<std::size_t>(lengths[i]))
                                       : std::string(strings[i]);
  }
  s.shaderText[shader] = std::move(text);
}

void attachShader(GLuint program, GLuint shader) {
  static const auto real = driverEntry<AttachShaderFn>("glAttachShader");
  real(program, shader);
  State& s = state();
  if (!s.watching) return;
  auto it = s.shaderText.find(shader);
  if (it != s.shaderText.end()) s.programText[program] = it->second;
}

void beginQuery(GLenum target, GLuint id) {
  static const auto real = driverEntry<BeginQueryFn>("glBeginQuery");
  real(target, id);
  // The pass timer begins one elapsed-time query per section, in section order.
  if (target == GL_TIME_ELAPSED && state().profiling) ++state().group;
}

// The draw `issue` bounded by glFinish on both sides, recorded with the open section.
template <typename Issue>
void profiled(GLuint program, Issue issue) {
  glFinish();
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const CostMeter meter;
  issue();
  glFinish();
  DrawRecord r;
  r.group = state().group;
  r.program = program;
  r.width = viewport[2];
  r.height = viewport[3];
  r.cost = meter.elapsed();
  state().draws.push_back(r);
}

}  // namespace

void watchPrograms() { state().watching = true; }

const std::string& fragmentText(unsigned program) {
  static const std::string none;
  auto it = state().programText.find(program);
  return it == state().programText.end() ? none : it->second;
}

void beginDrawProfile() {
  State& s = state();
  s.draws.clear();
  s.group = -1;
  s.profiling = true;
}

std::vector<DrawRecord> endDrawProfile() {
  State& s = state();
  s.profiling = false;
  return std::move(s.draws);
}

}  // namespace bench

extern "C" {

__attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto real = bench::nextSymbol<bench::DrawArraysFn>("glDrawArrays");
  if (!bench::state().profiling) {
    real(mode, first, count);
    return;
  }
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  bench::profiled(static_cast<GLuint>(program), [&] { real(mode, first, count); });
}

__attribute__((visibility("default"))) void glClear(GLbitfield mask) {
  static const auto real = bench::nextSymbol<bench::ClearFn>("glClear");
  if (!bench::state().profiling) {
    real(mask);
    return;
  }
  bench::profiled(0, [&] { real(mask); });
}

__attribute__((visibility("default"))) void (*glXGetProcAddressARB(const GLubyte* name))() {
  using Entry = void (*)();
  const char* n = reinterpret_cast<const char*>(name);
  if (n && std::strcmp(n, "glShaderSource") == 0) return reinterpret_cast<Entry>(&bench::shaderSource);
  if (n && std::strcmp(n, "glAttachShader") == 0) return reinterpret_cast<Entry>(&bench::attachShader);
  if (n && std::strcmp(n, "glBeginQuery") == 0) return reinterpret_cast<Entry>(&bench::beginQuery);
  return bench::realProcAddress()(name);
}

}  // extern "C"
