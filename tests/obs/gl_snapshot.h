#pragma once
// The GL state OBS's own drawing relies on staying put across a source's draw: what OBS
// binds or sets once and then takes for granted (framebuffers, viewport, blending, scissor,
// sRGB writes, colour mask, culling, the active unit and the clear colour).
#include <array>
#include <string>

namespace obstest {

struct GlSnapshot {
  std::array<int, 2> framebuffers{};  // draw, read
  std::array<int, 4> viewport{}, scissorBox{}, colourMask{}, blendFunction{};
  std::array<int, 2> blendEquation{};
  int blend = 0, scissor = 0, srgb = 0, cull = 0, cullMode = 0, depth = 0, activeTexture = 0;
  std::array<float, 4> clearColour{};

  static GlSnapshot take();  // in OBS's graphics context
  // Each field that differs from `o`, with both values; empty when none does.
  std::string differences(const GlSnapshot& o) const;
};

}  // namespace obstest
