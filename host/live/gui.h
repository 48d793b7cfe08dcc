#pragma once
// Dear ImGui on the live host's window, through the GLFW and OpenGL 3 back ends that Debian's
// libimgui-dev builds into its library. The panel is drawn in DejaVu Sans.
#include <memory>
#include <optional>
#include <string>

struct GLFWwindow;

namespace live {

// A mouse that a script holds in place of the real one for a frame.
struct MouseOverride {
  float x = 0, y = 0;  // window pixels from the top-left corner
  bool down = false;
};

class Gui {
 public:
  // Null with *error set when the back ends cannot start on the window's context.
  static std::unique_ptr<Gui> create(GLFWwindow* window, std::string* error);
  ~Gui();  // destroys the ImGui context; release() must have run
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Frees the back ends' GL objects, with the context current.
  void release();
  void newFrame(const std::optional<MouseOverride>& mouse);
  // Draws the frame's widgets into the bound framebuffer; the GL state is left as it was.
  void render();
  bool wantsKeyboard() const;

 private:
  Gui() = default;
  bool released_ = true;
};

}  // namespace live
