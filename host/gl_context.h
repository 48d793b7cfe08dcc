#pragma once
// A headless OpenGL 4.1 core context on Mesa through EGL's surfaceless platform.
#include <memory>
#include <string>

namespace host {

class GlContext {
 public:
  // Creates a 4.1 core context (no window, no surface). Several may live at once.
  // `debug` asks for a debug context, whose driver reports errors and undefined behaviour
  // through KHR_debug. Returns null and fills *error when EGL cannot give one.
  static std::unique_ptr<GlContext> create(std::string* error = nullptr, bool debug = false);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool makeCurrent();
  static void releaseCurrent();

 private:
  GlContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

// Loads GL entry points for the host side (once per process, with a context current).
bool loadHostGl(std::string* error = nullptr);

}  // namespace host
