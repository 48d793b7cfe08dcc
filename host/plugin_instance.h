#pragma once
// One plug-in instance driven the way hosts drive it: bind the output framebuffer, set the
// viewport, clear, send changed parameters, time and beat, then code 17.
#include <cstdint>
#include <memory>
#include <string>

#include "host/host_gl.h"
#include "host/plugin_library.h"

namespace host {

class PluginInstance {
 public:
  // Binds the target's framebuffer and viewport, then code 18 with that viewport. Null when
  // instantiation fails.
  static std::unique_ptr<PluginInstance> create(const PluginLibrary& lib, const DrawTarget& out);
  static std::unique_ptr<PluginInstance> create(const PluginLibrary& lib, const HostFramebuffer& out) {
    return create(lib, out.target());
  }
  ~PluginInstance();  // code 19 (when still alive)
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  std::uint32_t setParam(std::uint32_t index, float value);
  // A text or file parameter (code 8 with a pointer to the text, which the plug-in copies).
  std::uint32_t setText(std::uint32_t index, const std::string& text);
  // By exact name (or display name); false when the plug-in has no such parameter.
  bool setParam(const std::string& name, float value);
  std::uint32_t setTime(double seconds);
  std::uint32_t setBeat(float bpm, float barPhase);
  std::uint32_t resize(const DrawTarget& out);
  std::uint32_t resize(const HostFramebuffer& out) { return resize(out.target()); }
  // One frame into `out` with one input (or none when input is null): binds the framebuffer,
  // sets the viewport, clears the framebuffer to transparent black when `clear`, then code 17.
  std::uint32_t process(const InputTexture* input, const DrawTarget& out, bool clear = true);
  std::uint32_t process(const InputTexture* input, const HostFramebuffer& out, bool clear = true) {
    return process(input, out.target(), clear);
  }
  std::uint32_t deinstantiate();

  void* handle() const { return handle_; }
  const PluginLibrary& library() const { return lib_; }

 private:
  PluginInstance(const PluginLibrary& lib, void* handle) : lib_(lib), handle_(handle) {}
  const PluginLibrary& lib_;
  void* handle_ = nullptr;
  std::vector<ParamInfo> params_;
};

}  // namespace host
