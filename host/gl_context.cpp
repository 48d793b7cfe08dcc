#include "host/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

namespace host {

namespace {

EGLDisplay sharedDisplay(std::string* error) {
  static EGLDisplay display = EGL_NO_DISPLAY;
  static bool tried = false;
  if (tried) {
    if (display == EGL_NO_DISPLAY && error) *error = "EGL: no surfaceless display";
    return display;
  }
  tried = true;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    if (error) *error = "EGL: eglGetPlatformDisplayEXT missing";
    return EGL_NO_DISPLAY;
  }
  EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) {
    if (error) *error = "EGL: cannot initialise the surfaceless platform";
    return EGL_NO_DISPLAY;
  }
  display = d;
  return display;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::create(std::string* error, bool debug) {
  EGLDisplay display = sharedDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    if (error) *error = "EGL: OpenGL API not available";
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,        8,              EGL_GREEN_SIZE,   8,
                                  EGL_BLUE_SIZE,       8,              EGL_ALPHA_SIZE,   8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,       4,
                                   EGL_CONTEXT_MINOR_VERSION,       1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_CONTEXT_OPENGL_DEBUG,        debug ? EGL_TRUE : EGL_FALSE,
                                   EGL_NONE};
  EGLContext ctx = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    if (error) *error = "EGL: cannot create a 4.1 core context";
    return nullptr;
  }
  std::unique_ptr<GlContext> result(new GlContext());
  result->display_ = display;
  result->context_ = ctx;
  return result;
}

GlContext::~GlContext() {
  if (context_) {
    if (eglGetCurrentContext() == context_) releaseCurrent();
    eglDestroyContext(display_, context_);
  }
}

bool GlContext::makeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void GlContext::releaseCurrent() {
  EGLDisplay d = eglGetCurrentDisplay();
  if (d != EGL_NO_DISPLAY) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool loadHostGl(std::string* error) {
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state == 0) {
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    // On EGL, GLEW loads the core entry points and then misses a GLX display.
    const bool ok = err == GLEW_OK || (err == GLEW_ERROR_NO_GLX_DISPLAY && glCreateProgram && glGenFramebuffers);
    state = ok ? 1 : -1;
  }
  if (state < 0 && error) *error = "GLEW could not load the GL entry points";
  return state > 0;
}

}  // namespace host
