#pragma once
// Host-side GL objects: input textures, the host's framebuffer, pixel readback and a
// check of the GL state contract between calls.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// An RGBA image with float channels in 0..1, premultiplied, row 0 at the bottom (GL order).
struct Image {
  int width = 0, height = 0;
  std::vector<float> rgba;  // width * height * 4
  float* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  static Image filled(int w, int h, float r, float g, float b, float a);
};

// A GL_TEXTURE_2D the host owns. Visible size w x h inside a hardware size hw x hh.
class InputTexture {
 public:
  InputTexture() = default;
  // RGBA8 texture; `visible` is placed at the bottom-left of the hardware area.
  static InputTexture create(const Image& visible, int hardwareW, int hardwareH);
  void update(const Image& visible);
  void release();
  std::uint32_t name = 0;
  int width = 0, height = 0, hardwareWidth = 0, hardwareHeight = 0;
};

// Where the host has a plug-in draw: a framebuffer (0: a window's own) and the viewport in it.
struct DrawTarget {
  std::uint32_t fbo = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// The host's output framebuffer: an FBO with one colour texture.
class HostFramebuffer {
 public:
  HostFramebuffer() = default;
  // internalFormat: GL_RGBA8 or GL_RGBA32F.
  static HostFramebuffer create(int w, int h, std::uint32_t internalFormat = 0x8058 /*GL_RGBA8*/);
  void bindAndClear(float r = 0, float g = 0, float b = 0, float a = 0) const;
  DrawTarget target() const { return {fbo, 0, 0, width, height}; }
  Image read() const;
  void release();
  std::uint32_t fbo = 0, texture = 0;
  int width = 0, height = 0;
};

// Reads a rectangle of a framebuffer (0: the window's) as floats, row 0 at the bottom.
Image readPixels(std::uint32_t fbo, int x, int y, int w, int h);

// The state hosts expect between plug-in calls: every state the kit's host state guard
// covers (kit::kHostStates) at GL's initial value but the framebuffers, which hold `hostFbo`,
// and the viewport as given. Returns an empty string when it holds, else what differs.
std::string checkStateContract(std::uint32_t hostFbo, int vx, int vy, int vw, int vh);

}  // namespace host
