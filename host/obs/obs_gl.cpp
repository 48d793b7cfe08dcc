#include "host/obs/obs_gl.h"

#include <GL/glew.h>
#include <obs.h>

#include "host/gl_context.h"

namespace obsfx {

namespace {

constexpr int kMajor = 4, kMinor = 1;  // what an FFGL 2 effect may ask for

std::string check() {
  if (gs_get_device_type() != GS_DEVICE_OPENGL) return "FFGL effects need OpenGL, and OBS draws with Direct3D";
  std::string why;
  if (!host::loadHostGl(&why)) return why;
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < kMajor || (major == kMajor && minor < kMinor)) {
    return "FFGL effects need OpenGL " + std::to_string(kMajor) + "." + std::to_string(kMinor) +
           ", and OBS's context is OpenGL " + std::to_string(major) + "." + std::to_string(minor);
  }
  return {};
}

}  // namespace

bool contextRunsFfgl(std::string* why) {
  static const std::string reason = check();
  if (why) *why = reason;
  return reason.empty();
}

}  // namespace obsfx
