#include "host/live/window.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace live {

namespace {

std::string& lastGlfwError() {
  static std::string message;
  return message;
}

void onGlfwError(int, const char* description) { lastGlfwError() = description ? description : "unknown error"; }

}  // namespace

std::unique_ptr<Window> Window::open(const std::string& title, int w, int h, std::string* error) {
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit()) {
    if (error) *error = "cannot open a window: " + lastGlfwError();
    return nullptr;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);  // the output is scaled to whatever room it gets
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    int x = 0, y = 0, workW = 0, workH = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &workW, &workH);
    if (workW > 0 && workH > 0) w = std::min(w, workW), h = std::min(h, workH);
  }
  std::unique_ptr<Window> window(new Window());
  window->window_ = glfwCreateWindow(w, h, title.c_str(), nullptr, nullptr);
  if (!window->window_) {
    if (error) *error = "cannot open a window with an OpenGL 4.1 core context: " + lastGlfwError();
    return nullptr;
  }
  glfwMakeContextCurrent(window->window_);
  glfwSwapInterval(1);
  glfwSetWindowUserPointer(window->window_, window.get());
  glfwSetKeyCallback(window->window_, onKey);
  return window;
}

Window::~Window() {
  if (window_) glfwDestroyWindow(window_);
  glfwTerminate();
}

void Window::onKey(GLFWwindow* handle, int key, int, int action, int) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(handle));
  if (self && action == GLFW_PRESS) self->keys_.push_back(key);
}

bool Window::closeRequested() const { return glfwWindowShouldClose(window_) != 0; }

void Window::framebufferSize(int& w, int& h) const { glfwGetFramebufferSize(window_, &w, &h); }

float Window::pixelScale() const {
  int windowW = 0, windowH = 0, pixelsW = 0, pixelsH = 0;
  glfwGetWindowSize(window_, &windowW, &windowH);
  glfwGetFramebufferSize(window_, &pixelsW, &pixelsH);
  return windowW > 0 && pixelsW > 0 ? static_cast<float>(pixelsW) / static_cast<float>(windowW) : 1.0f;
}

void Window::swapBuffers() { glfwSwapBuffers(window_); }

void Window::pollEvents() { glfwPollEvents(); }

std::vector<int> Window::takeKeys() {
  std::vector<int> keys;
  keys.swap(keys_);
  return keys;
}

}  // namespace live
