#include "fxbase/point_table_rules.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

// Cells -1 .. +2 around the cell of each point from -reach to 1 + reach of an axis `extent`
// P units long, one more on each side; the origin stays where floats count cells exactly.
void coverAxis(double extent, double pitch, int* size, int* origin) {
  constexpr double kExactInFloat = 16777216.0;  // 2^24
  const double first = std::max(std::floor(-kPointTableReach * extent / pitch) - 2.0, -kExactInFloat);
  const double last = std::min(std::floor((1.0 + kPointTableReach) * extent / pitch) + 3.0, kExactInFloat);
  *origin = static_cast<int>(first);
  *size = static_cast<int>(std::clamp(last - first + 1.0, 1.0, static_cast<double>(kMaxPointTableSide)));
}

}  // namespace

PointTableLayout pointTableLayout(float resolutionW, float resolutionH, float cell, float referenceHeight) {
  PointTableLayout layout;
  // The aspect ratio as the shaders take it (ASPECT()).
  const double aspect = static_cast<double>(resolutionW) / std::max(static_cast<double>(resolutionH), 1.0);
  const double pitch = static_cast<double>(cell) / static_cast<double>(referenceHeight);
  if (!std::isfinite(pitch) || !(pitch > 0.0) || !std::isfinite(aspect)) return layout;
  coverAxis(aspect, pitch, &layout.width, &layout.originX);
  coverAxis(1.0, pitch, &layout.height, &layout.originY);
  layout.width = static_cast<int>(std::min<long>(layout.width, std::max<long>(1, kMaxPointTableTexels / layout.height)));
  return layout;
}

}  // namespace fx
