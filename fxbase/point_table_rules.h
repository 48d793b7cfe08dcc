#pragma once
// Where an effect's point table lies (no GL): one texel per grid cell, covering every cell
// the main pass can ask for at its resolution and grid pitch.
#include "fxbase/framework_params.h"
#include "shaders/library.h"

namespace fx {

// How far beyond each edge of the picture, as a share of it, the main pass can look: past
// the inertia stage's largest displacement.
constexpr double kPointTableReach = 0.05;
static_assert(kPointTableReach >= static_cast<double>(shaders::kInertiaDisplacementLimit) * kInertiaMax,
              "the table reaches as far as the inertia stage can move the picture");
// Texels per side at most, and in all: 32 MiB of RGBA32F, a full row of 8192 texels up to
// 256 rows high. Pitches within an effect's range fit (a 40 : 1 strip at a 6-pixel pitch
// takes 7,926 x 204); a pitch far below any sensible cell size would ask for gigabytes, and
// then finds the cells past the table's edge clamped to it.
constexpr int kMaxPointTableSide = 8192;
constexpr long kMaxPointTableTexels = 1L << 21;

struct PointTableLayout {
  int width = 1, height = 1;     // texels
  int originX = 0, originY = 0;  // the grid cell of texel (0, 0)
  bool operator==(const PointTableLayout& o) const {
    return width == o.width && height == o.height && originX == o.originX && originY == o.originY;
  }
  bool operator!=(const PointTableLayout& o) const { return !(*this == o); }
};

// `resolutionW` x `resolutionH`: the main program's `resolution`. `cell`: the grid pitch in
// pixels of a picture `referenceHeight` pixels high, so cell / referenceHeight in P units
// (the picture's height is 1). The table spans the cells of every P-space point within
// kPointTableReach of the picture, widened by the 4 x 4 block of cells (one below, two
// above) that a pixel's own cell reads around it, and by one cell on each side for rounding.
// A pitch that is not a positive finite number gets a single texel.
PointTableLayout pointTableLayout(float resolutionW, float resolutionH, float cell, float referenceHeight);

}  // namespace fx
