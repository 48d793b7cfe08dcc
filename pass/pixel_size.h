#pragma once
// A size in pixels, as the passes size their targets.

namespace pass {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const PixelSize& o) const { return !(*this == o); }
};

}  // namespace pass
