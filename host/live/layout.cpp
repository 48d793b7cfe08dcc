#include "host/live/layout.h"

#include <algorithm>
#include <cmath>

namespace live {

tool::Rect shownOutput(int windowW, int windowH, int panelW, int outW, int outH) {
  return tool::fitInside(outW, outH, std::max(0, windowW - panelW), std::max(0, windowH));
}

std::array<int, 2> windowSizeFor(int outW, int outH, int panelW, int panelMinH) {
  const int h = std::max(outH, panelMinH);
  const int w = static_cast<int>(std::lround(static_cast<double>(h) * outW / std::max(outH, 1)));
  return {w + panelW, h};
}

}  // namespace live
