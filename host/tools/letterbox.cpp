#include "host/tools/letterbox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tool {

Rect fitInside(int srcW, int srcH, int frameW, int frameH) {
  Rect r;
  if (srcW <= 0 || srcH <= 0) return r;
  // Compare aspect ratios in integers so exact fits stay exact.
  const long long lhs = static_cast<long long>(srcW) * frameH;
  const long long rhs = static_cast<long long>(frameW) * srcH;
  if (lhs >= rhs) {
    r.width = frameW;
    r.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(frameW) * srcH / srcW)));
  } else {
    r.height = frameH;
    r.width = std::max(1, static_cast<int>(std::lround(static_cast<double>(frameH) * srcW / srcH)));
  }
  r.x = (frameW - r.width) / 2;
  r.y = (frameH - r.height) / 2;
  return r;
}

namespace {

struct Tap {
  int index;
  float weight;
};

// Triangle-filter taps for each destination sample along one axis; the filter widens with
// the shrink factor so every source pixel contributes.
std::vector<std::vector<Tap>> axisTaps(int srcN, int dstN) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(dstN));
  const double scale = static_cast<double>(srcN) / dstN;
  const double support = std::max(1.0, scale);
  for (int i = 0; i < dstN; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::floor(centre - support));
    const int hi = static_cast<int>(std::ceil(centre + support));
    double total = 0;
    auto& list = taps[static_cast<std::size_t>(i)];
    for (int s = lo; s <= hi; ++s) {
      const double w = 1.0 - std::abs(s - centre) / support;
      if (w <= 0) continue;
      list.push_back({std::clamp(s, 0, srcN - 1), static_cast<float>(w)});
      total += w;
    }
    for (Tap& t : list) t.weight = static_cast<float>(t.weight / total);
  }
  return taps;
}

}  // namespace

host::Image resample(const host::Image& src, int w, int h) {
  if (src.width == w && src.height == h) return src;
  const auto xTaps = axisTaps(src.width, w);
  const auto yTaps = axisTaps(src.height, h);
  host::Image rows = host::Image::filled(w, src.height, 0, 0, 0, 0);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < w; ++x) {
      float* out = rows.at(x, y);
      for (const Tap& t : xTaps[static_cast<std::size_t>(x)]) {
        const float* in = src.at(t.index, y);
        for (int c = 0; c < 4; ++c) out[c] += in[c] * t.weight;
      }
    }
  }
  host::Image result = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    for (const Tap& t : yTaps[static_cast<std::size_t>(y)]) {
      for (int x = 0; x < w; ++x) {
        const float* in = rows.at(x, t.index);
        float* out = result.at(x, y);
        for (int c = 0; c < 4; ++c) out[c] += in[c] * t.weight;
      }
    }
  }
  return result;
}

void drawOver(host::Image& dst, const host::Image& src, int x0, int y0) {
  const int xa = std::max(0, x0), xb = std::min(dst.width, x0 + src.width);
  const int ya = std::max(0, y0), yb = std::min(dst.height, y0 + src.height);
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) {
      const float* s = src.at(x - x0, y - y0);
      float* d = dst.at(x, y);
      const float keep = 1.0f - s[3];
      for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * keep;
    }
  }
}

host::Image cropped(const host::Image& src, const Rect& fromTop) {
  const int x0 = std::clamp(fromTop.x, 0, src.width), y0 = std::clamp(fromTop.y, 0, src.height);
  const int w = std::clamp(fromTop.width, 0, src.width - x0), h = std::clamp(fromTop.height, 0, src.height - y0);
  host::Image out = host::Image::filled(w, h, 0, 0, 0, 0);
  // Rows run bottom-up: the region's top row is src's row height - 1 - y0.
  const int bottom = src.height - y0 - h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::copy_n(src.at(x0 + x, bottom + y), 4, out.at(x, y));
  return out;
}

host::Image letterbox(const host::Image& src, int frameW, int frameH, const float background[4]) {
  host::Image frame = host::Image::filled(frameW, frameH, background[0], background[1], background[2], background[3]);
  const Rect r = fitInside(src.width, src.height, frameW, frameH);
  drawOver(frame, resample(src, r.width, r.height), r.x, r.y);
  return frame;
}

}  // namespace tool
