#pragma once
// How far two 8-bit pictures of the same size lie apart, counted per pixel in levels of
// 1/255: a pixel is within the tolerance when none of its four channels differs by more.
#include <cstdint>

#include "host/host_gl.h"

namespace bench {

struct PictureDiff {
  std::uint64_t pixels = 0;
  std::uint64_t equal = 0;   // all four channels the same
  std::uint64_t within = 0;  // no channel more than one level apart
  std::uint64_t near = 0;    // no channel more than kNearLevels apart
  std::uint64_t far = 0;     // a channel more than kFarLevels apart: a different picture there
  int maxLevels = 0;         // the largest difference of any channel, in levels

  static constexpr int kNearLevels = 8;
  static constexpr int kFarLevels = 32;

  void add(const PictureDiff& other);
  double withinShare() const { return share(within); }
  double equalShare() const { return share(equal); }
  double nearShare() const { return share(near); }
  double farShare() const { return pixels ? static_cast<double>(far) / static_cast<double>(pixels) : 0.0; }

 private:
  double share(std::uint64_t n) const { return pixels ? static_cast<double>(n) / static_cast<double>(pixels) : 1.0; }
};

// The largest channel difference of the pixel at offset i of rgba (a multiple of 4), in levels.
int levelsApart(const host::Image& a, const host::Image& b, std::size_t i);

// Both images hold 8-bit values as floats (a read of an RGBA8 framebuffer); sizes must match.
PictureDiff comparePictures(const host::Image& a, const host::Image& b);

// A picture of where a and b differ: black where equal, then grey for one level and red
// brightening with the difference beyond it; opaque.
host::Image differencePicture(const host::Image& a, const host::Image& b);

}  // namespace bench
