#include "bench/instantiation.h"

#include <GL/glew.h>

#include "bench/timing.h"

namespace bench {

namespace {

// Mesa hands out program and shader names counting up, without reuse: the next name marks
// where the objects made from now on start.
GLuint nextProgramName() {
  const GLuint n = glCreateProgram();
  glDeleteProgram(n);
  return n;
}

void* instantiate(const host::PluginLibrary& lib, const host::HostFramebuffer& out, InstanceCost* cost) {
  glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
  glViewport(0, 0, out.width, out.height);
  ffgl::FFGLViewportStruct vp{0, 0, static_cast<std::uint32_t>(out.width), static_cast<std::uint32_t>(out.height)};
  glFinish();
  const GLuint before = nextProgramName();
  const double t0 = nowMs();
  void* handle = lib.callPtr(ffgl::FF_INSTANTIATE_GL, &vp).PointerValue;
  glFinish();
  cost->ms = nowMs() - t0;
  const GLuint after = nextProgramName();
  cost->programNames = static_cast<int>(after - before) - 1;
  cost->livePrograms = 0;
  for (GLuint name = before + 1; name < after; ++name) {
    if (glIsProgram(name) == GL_TRUE) ++cost->livePrograms;
  }
  if (!handle || reinterpret_cast<std::uintptr_t>(handle) == ffgl::FF_FAIL) return nullptr;
  return handle;
}

}  // namespace

bool measureInstantiation(const std::string& pluginPath, const host::HostFramebuffer& out,
                          InstantiationFigures* figures, std::string* error) {
  auto lib = host::PluginLibrary::load(pluginPath, /*fresh=*/true, error);
  if (!lib || !lib->initialise(error)) return false;
  void* first = instantiate(*lib, out, &figures->first);
  void* second = first ? instantiate(*lib, out, &figures->second) : nullptr;
  if (second) lib->call(ffgl::FF_DEINSTANTIATE_GL, 0u, second);
  if (first) lib->call(ffgl::FF_DEINSTANTIATE_GL, 0u, first);
  void* again = second ? instantiate(*lib, out, &figures->again) : nullptr;
  if (again) lib->call(ffgl::FF_DEINSTANTIATE_GL, 0u, again);
  if (!again && error) *error = "instantiation failed";
  return again != nullptr;
}

}  // namespace bench
