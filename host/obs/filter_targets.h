#pragma once
// The filter's pictures in OBS's context. The input is OBS's drawing of what lies below the
// filter (the source, or the filters under this one); the output is a texture the effect draws
// into through a framebuffer of the filter's own. The effect sees both as plain RGBA8: OBS's
// GS_RGBA textures are sRGB, and an effect sampling one would see mid-grey 128 as 55. OBS
// draws the input into an sRGB texture first, because sources such as OBS's image source
// write linear light that only an sRGB target turns back into the picture's values; those
// values are then copied as they are into the plain input. OBS owns the textures, the filter
// the framebuffer; release() frees them in the graphics context (no destructor makes a GL call).
#include <GL/glew.h>
#include <obs.h>

#include <cstdint>

#include "host/host_gl.h"

namespace obsfx {

class FilterTargets {
 public:
  // Textures of width x height, new ones when the size changed. False when OBS cannot make them.
  bool resize(std::uint32_t width, std::uint32_t height);
  bool hasSize(std::uint32_t width, std::uint32_t height) const {
    return output_ && width == width_ && height == height_;
  }

  // Has OBS draw what lies below `filter` into the input. False when OBS drew nothing.
  bool captureInput(obs_source_t* filter);
  // The input as an FFGL host hands it over, and the output as the effect's framebuffer.
  host::InputTexture input() const;
  host::DrawTarget output() const { return {fbo_, 0, 0, static_cast<int>(width_), static_cast<int>(height_)}; }

  // Draws the output onto OBS's current render target, as a filter's result.
  void drawOutput() const;

  void release();

 private:
  void releaseOutput();

  gs_texrender_t* capture_ = nullptr;  // sRGB: OBS's picture as OBS draws it
  gs_texrender_t* input_ = nullptr;    // plain: the same values, for the effect
  gs_texture_t* output_ = nullptr;
  GLuint fbo_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace obsfx
