#pragma once
// Plays a string of bytes as a sequence of host calls into a plug-in: any code, any instance
// handle (live, null, stale or foreign), hostile values, and real memory behind every pointer
// the plug-in is handed (records, texture lists, string buffers, sized exactly). After each
// call it checks what a host relies on: the GL state contract, well-formed handles and
// strings, FF_FAIL for calls to a missing instance, and a valid premultiplied picture after
// every frame. The dispatcher fuzzer drives it, and the tests replay what the fuzzer found.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_gl.h"
#include "host/plugin_library.h"

namespace testenv {

// Host-owned GL objects the script draws with, made on the current context.
struct ScriptScene {
  static ScriptScene create();
  void release();
  std::vector<host::HostFramebuffer> outputs;
  std::vector<host::InputTexture> inputs;
  std::uint32_t deletedTexture = 0;  // a name that was made and deleted again
};

// What makes a picture broken: a non-finite value or alpha outside 0..1, and with `strict`
// also a colour channel outside 0..alpha. Empty when the picture is valid.
std::string pictureProblem(const host::Image& img, bool strict, float tolerance = 1.5f / 255.0f);

class HostScript {
 public:
  using Report = std::function<void(const std::string&)>;
  // Problems go to `report`; playing stops at the first one.
  HostScript(const host::PluginLibrary& lib, const ScriptScene& scene, Report report);

  // Plays the bytes; the instances the script made are deinstantiated at the end.
  void play(const std::uint8_t* data, std::size_t size);

  // Limits that keep one script quick.
  static constexpr std::size_t kMaxInstances = 4;
  static constexpr int kMaxFrames = 12;

 private:
  class Bytes;
  void step(Bytes& in);
  void call(std::uint32_t code, void* instance, Bytes& in, std::uint8_t flags);
  void process(void* instance, Bytes& in, std::uint8_t flags);
  void instantiateOrResize(std::uint32_t code, void* instance, Bytes& in, std::uint8_t flags);
  void* pickInstance(std::uint8_t selector);
  bool isLive(const void* instance) const;
  void bindOutput(std::size_t index);
  void checkAfterCall(std::uint32_t code);
  // `drawn`: the frame succeeded, so the picture is this instance's.
  void checkPicture(void* instance, bool drawn);
  void fail(const std::string& what);

  const host::PluginLibrary& lib_;
  const ScriptScene& scene_;
  Report report_;
  int studio3DIndex_ = -1;
  std::vector<void*> live_;
  void* stale_ = nullptr;
  std::vector<std::uint8_t> foreign_;  // a block that is no instance
  std::size_t output_ = 0;             // the host framebuffer bound for the next call
  double hostTime_ = 0.0;
  int frames_ = 0;
  bool failed_ = false;
};

}  // namespace testenv
