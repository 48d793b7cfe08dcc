#include "host/live/gui.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "host/tools/font.h"

namespace live {

namespace {
constexpr float kFontPixels = 15.0f;
}  // namespace

std::unique_ptr<Gui> Gui::create(GLFWwindow* window, std::string* error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the panel's layout is the host's, not the user's
  io.Fonts->AddFontFromFileTTF(tool::labelFontPath(), kFontPixels);
  ImGui::StyleColorsDark();
  std::unique_ptr<Gui> gui(new Gui());
  // The key callback the window set is chained by the back end.
  if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
    if (error) *error = "the panel's GLFW back end did not start";
    return nullptr;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 410")) {
    ImGui_ImplGlfw_Shutdown();
    if (error) *error = "the panel's OpenGL back end did not start";
    return nullptr;
  }
  gui->released_ = false;
  return gui;
}

Gui::~Gui() {
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
}

void Gui::release() {
  if (released_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  released_ = true;
}

void Gui::newFrame(const std::optional<MouseOverride>& mouse) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  if (mouse) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mouse->x, mouse->y);
    io.MouseDown[0] = mouse->down;
  }
  ImGui::NewFrame();
}

void Gui::render() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool Gui::wantsKeyboard() const { return ImGui::GetIO().WantCaptureKeyboard; }

}  // namespace live
