#pragma once
// The live host's window: GLFW with an OpenGL 4.1 core context, current on this thread.
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace live {

class Window {
 public:
  // Opens a window of w x h, no larger than the screen's work area, and makes its context
  // current. Null with *error set when there is no display or no 4.1 core context. The user
  // may resize it.
  static std::unique_ptr<Window> open(const std::string& title, int w, int h, std::string* error);
  ~Window();  // closes the window and GLFW with it
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GLFWwindow* handle() const { return window_; }
  bool closeRequested() const;
  void framebufferSize(int& w, int& h) const;
  // Framebuffer pixels per window unit (2 on a screen that doubles them, else 1).
  float pixelScale() const;
  void swapBuffers();
  // Handles the window system's events; the keys pressed meanwhile (GLFW key codes) are kept
  // for takeKeys().
  void pollEvents();
  std::vector<int> takeKeys();

 private:
  Window() = default;
  static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  GLFWwindow* window_ = nullptr;
  std::vector<int> keys_;
};

}  // namespace live
