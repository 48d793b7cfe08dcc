#include "host/live/layout.h"

#include <algorithm>
#include <cmath>

namespace live {

Box outputArea(int windowW, int windowH, int panelW) {
  return {0, 0, std::max(0, windowW - panelW), std::max(0, windowH)};
}

Box fitCentred(const Box& area, int picW, int picH) {
  if (area.width <= 0 || area.height <= 0 || picW <= 0 || picH <= 0) return {area.x, area.y, 0, 0};
  const double scale = std::min(static_cast<double>(area.width) / picW, static_cast<double>(area.height) / picH);
  const int w = std::clamp(static_cast<int>(std::lround(picW * scale)), 1, area.width);
  const int h = std::clamp(static_cast<int>(std::lround(picH * scale)), 1, area.height);
  return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}

std::array<int, 2> windowSizeFor(int outW, int outH, int panelW, int panelMinH) {
  const int h = std::max(outH, panelMinH);
  const int w = static_cast<int>(std::lround(static_cast<double>(h) * outW / std::max(outH, 1)));
  return {w + panelW, h};
}

}  // namespace live
