#ifdef _WIN32
// The Windows side of the headless context: a hidden window per context (WGL needs a
// device context with a pixel format) and a 4.1 core context made through
// wglCreateContextAttribsARB, which only a current legacy context can hand out.
#include "host/gl_context.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <GL/glew.h>

namespace host {

namespace {

// From the WGL_ARB_create_context and WGL_ARB_create_context_profile extensions.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;
constexpr int kContextFlags = 0x2094;
constexpr int kContextDebugBit = 0x0001;
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

const wchar_t* windowClass() {
  static const wchar_t* const name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;  // the device context, and so its pixel format, stays with the window
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TarnFXHostGL";
    return RegisterClassExW(&wc) ? wc.lpszClassName : nullptr;
  }();
  return name;
}

void fail(std::string* error, const char* what) {
  if (error) *error = std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

bool setPixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cAlphaBits = 8;
  pfd.cDepthBits = 24;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &pfd);
  return format != 0 && SetPixelFormat(dc, format, &pfd);
}

HGLRC createCoreContext(HDC dc, bool debug, std::string* error) {
  HGLRC legacy = wglCreateContext(dc);
  if (!legacy) {
    fail(error, "wglCreateContext failed");
    return nullptr;
  }
  // Keep whatever context the caller had current; this function only creates.
  HDC previousDc = wglGetCurrentDC();
  HGLRC previous = wglGetCurrentContext();
  HGLRC core = nullptr;
  if (wglMakeCurrent(dc, legacy)) {
    const auto createAttribs = reinterpret_cast<CreateContextAttribsFn>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    if (createAttribs) {
      const int attribs[] = {kContextMajorVersion, 4, kContextMinorVersion, 1, kContextProfileMask,
                             kContextCoreProfileBit, kContextFlags, debug ? kContextDebugBit : 0, 0};
      core = createAttribs(dc, nullptr, attribs);
      if (!core) fail(error, "wglCreateContextAttribsARB gave no 4.1 core context");
    } else {
      fail(error, "wglCreateContextAttribsARB is missing");
    }
  } else {
    fail(error, "wglMakeCurrent on the legacy context failed");
  }
  wglMakeCurrent(previousDc, previous);
  wglDeleteContext(legacy);
  return core;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::create(std::string* error, bool debug) {
  const wchar_t* cls = windowClass();
  if (!cls) {
    fail(error, "RegisterClassExW failed");
    return nullptr;
  }
  HWND window = CreateWindowExW(0, cls, L"", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    fail(error, "CreateWindowExW failed");
    return nullptr;
  }
  HDC dc = GetDC(window);
  if (!dc || !setPixelFormat(dc)) {
    fail(error, "no pixel format for OpenGL");
    DestroyWindow(window);
    return nullptr;
  }
  HGLRC core = createCoreContext(dc, debug, error);
  if (!core) {
    DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<GlContext> ctx(new GlContext());
  ctx->display_ = window;
  ctx->context_ = core;
  return ctx;
}

GlContext::~GlContext() {
  HGLRC context = static_cast<HGLRC>(context_);
  if (context && wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
  if (context) wglDeleteContext(context);
  if (display_) DestroyWindow(static_cast<HWND>(display_));
}

bool GlContext::makeCurrent() {
  // CS_OWNDC: GetDC returns the window's own device context every time.
  HDC dc = GetDC(static_cast<HWND>(display_));
  return dc && wglMakeCurrent(dc, static_cast<HGLRC>(context_));
}

void GlContext::releaseCurrent() { wglMakeCurrent(nullptr, nullptr); }

bool loadHostGl(std::string* error) {
  // Once loaded the entry points serve every context of the process; a failure (say, no
  // context current yet) may be retried.
  static bool loaded = false;
  if (loaded) return true;
  glewExperimental = GL_TRUE;
  const GLenum result = glewInit();
  if (result != GLEW_OK) {
    if (error) *error = reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
  }
  loaded = true;
  return true;
}

}  // namespace host
#endif
