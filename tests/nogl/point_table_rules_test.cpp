// Where the point table lies: every cell a pixel can ask for (its own cell's 4 x 4 block,
// with the picture displaced up to the inertia stage's reach) is inside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fxbase/point_table_rules.h"

namespace {

struct LayoutCase {
  float w, h, cell;
};

// The cells id0 - 1 .. id0 + 2 around P-space points across the reachable picture, worked
// out in float as the shaders do, must all fall inside the table. The axes are independent.
void expectCovers(const LayoutCase& c) {
  const fx::PointTableLayout t = fx::pointTableLayout(c.w, c.h, c.cell, 1080.0f);
  const float aspect = c.w / std::max(c.h, 1.0f);
  const float cs = c.cell / 1080.0f;
  const float reach = 0.04f;  // 0.02 of the picture per unit of Inertia, at most 2
  const int steps = 4000;
  for (int i = 0; i <= steps; ++i) {
    const float uv = -reach + (1.0f + 2.0f * reach) * static_cast<float>(i) / static_cast<float>(steps);
    const float idx = std::floor(uv * aspect / cs), idy = std::floor(uv / cs);
    ASSERT_GE(idx - 1.0f, static_cast<float>(t.originX)) << c.w << "x" << c.h << " cell " << c.cell << " u " << uv;
    ASSERT_LE(idx + 2.0f, static_cast<float>(t.originX + t.width - 1)) << c.w << "x" << c.h << " cell " << c.cell
                                                                        << " u " << uv;
    ASSERT_GE(idy - 1.0f, static_cast<float>(t.originY)) << c.w << "x" << c.h << " cell " << c.cell << " v " << uv;
    ASSERT_LE(idy + 2.0f, static_cast<float>(t.originY + t.height - 1)) << c.w << "x" << c.h << " cell " << c.cell
                                                                         << " v " << uv;
  }
}

TEST(PointTableLayout, CoversEveryCellThePassCanReach) {
  for (const LayoutCase& c : {LayoutCase{1920, 1080, 14}, LayoutCase{1280, 720, 6}, LayoutCase{1080, 1920, 60},
                              LayoutCase{4000, 100, 6}, LayoutCase{8000, 200, 6}, LayoutCase{16, 16, 13.3f},
                              LayoutCase{3840, 2160, 37.5f}}) {
    expectCovers(c);
  }
}

TEST(PointTableLayout, IsOneCellPerPitchWithASmallMargin) {
  // 1920 x 1080 at the default 14: 1080 / 14 = 77.1 rows, 137.1 columns, plus the margins.
  const fx::PointTableLayout t = fx::pointTableLayout(1920, 1080, 14, 1080);
  EXPECT_GE(t.width, 138 + 4);
  EXPECT_LE(t.width, 138 + 2 * 8 + 6);
  EXPECT_GE(t.height, 78 + 4);
  EXPECT_LE(t.height, 78 + 2 * 5 + 6);
  EXPECT_LT(t.originX, -1);
  EXPECT_LT(t.originY, -1);
  // Only the aspect ratio and the pitch count, not the pixel size.
  EXPECT_EQ(fx::pointTableLayout(960, 540, 14, 1080), t);
}

TEST(PointTableLayout, UnusablePitchGetsOneTexelAndTinyOnesAreCapped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float cell : {0.0f, -14.0f, nan, inf}) {
    const fx::PointTableLayout t = fx::pointTableLayout(1920, 1080, cell, 1080);
    EXPECT_EQ(t, fx::PointTableLayout{}) << "cell " << cell;
  }
  // A host's hostile pitch must not cost gigabytes: the table stays within its texel budget.
  for (float cell : {1e-6f, 0.05f, 1.0f}) {
    const fx::PointTableLayout tiny = fx::pointTableLayout(1920, 1080, cell, 1080);
    EXPECT_LE(tiny.height, fx::kMaxPointTableSide) << "cell " << cell;
    EXPECT_LE(static_cast<long>(tiny.width) * tiny.height, fx::kMaxPointTableTexels) << "cell " << cell;
  }
  EXPECT_EQ(fx::pointTableLayout(1920, 1080, 1e-6f, 1080).height, fx::kMaxPointTableSide);
}

}  // namespace
