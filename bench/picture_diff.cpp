#include "bench/picture_diff.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bench {

namespace {

int level(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

int levelsApart(const host::Image& a, const host::Image& b, std::size_t i) {
  int worst = 0;
  for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(level(a.rgba[i + c]) - level(b.rgba[i + c])));
  return worst;
}

void PictureDiff::add(const PictureDiff& other) {
  pixels += other.pixels;
  equal += other.equal;
  within += other.within;
  near += other.near;
  far += other.far;
  maxLevels = std::max(maxLevels, other.maxLevels);
}

PictureDiff comparePictures(const host::Image& a, const host::Image& b) {
  PictureDiff d;
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    d.pixels = 1;
    d.far = 1;
    d.maxLevels = 255;
    return d;
  }
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    const int levels = levelsApart(a, b, i);
    ++d.pixels;
    if (levels == 0) ++d.equal;
    if (levels <= 1) ++d.within;
    if (levels <= PictureDiff::kNearLevels) ++d.near;
    if (levels > PictureDiff::kFarLevels) ++d.far;
    d.maxLevels = std::max(d.maxLevels, levels);
  }
  return d;
}

host::Image differencePicture(const host::Image& a, const host::Image& b) {
  host::Image out = host::Image::filled(a.width, a.height, 0, 0, 0, 1);
  if (a.rgba.size() != b.rgba.size()) return out;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    const int levels = levelsApart(a, b, i);
    if (levels == 1) {
      out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 0.35f;
    } else if (levels > 1) {
      out.rgba[i] = std::min(1.0f, 0.5f + static_cast<float>(levels) / 64.0f);
    }
  }
  return out;
}

}  // namespace bench
