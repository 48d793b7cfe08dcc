// The mask field as the built framework stores it: the mask pass, its two blurs and the
// temporal smoothing, read back through the field_probe test effect and compared with
// values computed from the pass formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "field_probe_rig.h"

namespace {

using namespace fieldtest;

// ---- mask ----------------------------------------------------------------------------------

// What the two blur passes make of the mask pass's r: the horizontal pass into a half-float
// scratch target, then the vertical pass.
Texture blurredMask(const Texture& mask) {
  const Texture src = Texture::generate(mask.width, mask.height, [&](int x, int y) {
    const Texel m = mask.texel(x, y);
    return Texel{m[0], 0.0f, 0.0f, m[3]};
  });
  const float tx = 1.0f / static_cast<float>(mask.width), ty = 1.0f / static_cast<float>(mask.height);
  const Texture horizontal = fieldref::storedAsHalf(
      Texture::generate(mask.width, mask.height, [&](int x, int y) { return fieldref::blurAt(src, tx, 0, 0, x, y); }));
  return Texture::generate(mask.width, mask.height,
                           [&](int x, int y) { return fieldref::blurAt(horizontal, 0, ty, 1, x, y); });
}

TEST(FieldsGl, MaskChannelsFollowScopeAndSource) {
  struct Spot {
    int x, y;
    float r;
  };
  struct Row {
    const char* what;
    float scope, source, lumaKey;
    host::Image pic;
    std::vector<Spot> spots;  // where every sub-sample sees one colour: exact
  };
  const std::vector<Texel> keyLevels = {grey(20), grey(41), grey(31), grey(60, 0.5f), {1, 1, 1, 0}, grey(10)};
  const Row rows[] = {
      {"full frame: all subject, luma kept", 0, 1, 0.12f, cutOut(), {{5, 5, 1}, {216, 135, 1}}},
      {"alpha of a keyed input", 1, 0, 0.12f, cutOut(), {{5, 5, 0}, {216, 135, 1}}},
      {"alpha of an opaque input", 1, 0, 0.12f, uniform(0.2f, 0.3f, 0.4f, 1), {{5, 5, 1}, {400, 200, 1}}},
      {"luma key 0.12",
       1,
       1,
       0.12f,
       bands(keyLevels),
       // 20/255 is below 0.08 and 41/255 above 0.16; 31/255 sits just above the key;
       // half-transparent counts by its colour; transparent counts nothing whatever its colour.
       {{bandCentre(0), 100, 0},
        {bandCentre(1), 100, 1},
        {bandCentre(2), 100, 0.5294f},
        {bandCentre(3), 100, 1},
        {bandCentre(4), 100, 0}}},
  };
  // Edge_Smooth 0: no input stabilisation and no temporal smoothing, so every frame's mask
  // is that frame's own, read from the host's input.
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    rig.set("Scope", row.scope);
    rig.set("Mask_Source", row.source);
    rig.set("Luma_Key", row.lumaKey);
    rig.frame(row.pic, kMask);
    const Texture field = rig.read();
    const Texture input = asInput(row.pic);
    const float mode = row.scope < 0.5f ? 2.0f : row.source;
    auto expected = [&](int c) {
      return [&, c](int x, int y) { return fieldref::maskAt(input, 1, 1, kW, kH, mode, row.lumaKey, x, y)[c]; };
    };
    // Where a sub-sample mixes two bands the key's steep slope amplifies the filter's
    // rounding many times: the luma key is compared where each texel sees one band.
    const bool keyed = row.source > 0.5f && row.scope > 0.5f;
    const TexelFilter bandEdge = [](int x, int) { return x % 40 == 0 || x % 40 == 39; };
    EXPECT_TRUE(channelNear(field, expected(0), 0, kFilteredTol, keyed ? bandEdge : nullptr));
    EXPECT_TRUE(channelNear(field, expected(3), 3, kFilteredTol));
    for (const Spot& s : row.spots) EXPECT_NEAR(at(field, s.x, s.y)[0], s.r, kHalfTol) << s.x << "," << s.y;

    const Texture blurred = blurredMask(field);
    EXPECT_TRUE(channelNear(field, [&](int x, int y) { return blurred.texel(x, y)[1]; }, 1, kHalfTol));
    EXPECT_TRUE(channelNear(field, [&](int x, int y) { return blurred.texel(x, y)[2]; }, 2, kHalfTol));
  }
}

TEST(FieldsGl, MaskLumaIsThatOfThePremultipliedColour) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);
  rig.frame(uniform(0.5f, 0.5f, 0.5f, 0.5f), kMask);
  const Texture field = rig.read();
  // 0.5 arrives as 128/255: white at alpha 128/255.
  EXPECT_NEAR(at(field, 100, 100)[3], byte(128), kHalfTol);
  EXPECT_NEAR(at(field, 100, 100)[0], byte(128), kHalfTol) << "alpha source";
}

// ---- mask smoothing ------------------------------------------------------------------------

// Smoothing rows use the full-frame scope (no input stabilisation, r = 1) and watch the
// luma channel, whose value is the grey level of an opaque grey picture.
TEST(FieldsGl, MaskSmoothingBlendsSmallChangesAtATimeBasedRate) {
  struct Row {
    const char* what;
    double step;
    float edgeSmooth, amin;
  };
  const Row rows[] = {
      {"60 fps", k60, 0.8f, 0.28f},
      {"30 fps", k30, 0.8f, 0.4816f},
      {"smoothing off", k60, 0.0f, 1.0f},
  };
  // 77 -> 91 is a change of 0.055, below where changes start to be taken faster; 91 -> 230
  // is above 0.35, taken whole; 230 -> 179 (0.2) lies on the ramp between the two.
  const int levels[] = {77, 91, 77, 91, 230, 179};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Scope", 0);
    rig.set("Edge_Smooth", row.edgeSmooth);
    float previous = 0;
    for (int f = 0; f < 6; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      rig.frame(uniform(byte(levels[f]), byte(levels[f]), byte(levels[f]), 1), kMask, row.step);
      const Texel t = at(rig.read(), 240, 135);
      const float current = fieldref::roundToHalf(byte(levels[f]));
      float expected = current;  // the first two frames after allocation: no history
      if (f >= 2) {
        const float rate = std::clamp(row.amin + smoothstep(0.06f, 0.35f, std::fabs(current - previous)), 0.0f, 1.0f);
        expected = previous + (current - previous) * rate;
      }
      EXPECT_NEAR(t[3], expected, kHalfTol);
      EXPECT_NEAR(t[0], 1.0f, kHalfTol);
      previous = t[3];
    }
  }
}

TEST(FieldsGl, MaskHistoryRestartsWhenTheFieldIsReallocated) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Scope", 0);
  const host::Image a = uniform(byte(77), byte(77), byte(77), 1), b = uniform(byte(91), byte(91), byte(91), 1);
  const float la = fieldref::roundToHalf(byte(77)), lb = fieldref::roundToHalf(byte(91));
  for (const host::Image* pic : {&a, &b, &a}) rig.frame(*pic, kMask);
  EXPECT_GT(at(rig.read(), 240, 135)[3], la + 0.02f) << "third frame is smoothed";

  // A new aspect ratio moves the field height from 270 to 360: new targets, no history.
  rig.resize(480, 360);
  rig.frame(b, kMask);
  EXPECT_NEAR(at(rig.read(480, 360), 240, 180)[3], lb, kHalfTol);
  rig.frame(a, kMask);
  EXPECT_NEAR(at(rig.read(480, 360), 240, 180)[3], la, kHalfTol);
  rig.frame(b, kMask);
  EXPECT_NEAR(at(rig.read(480, 360), 240, 180)[3], la + (lb - la) * 0.28f, kHalfTol);
}

TEST(FieldsGl, WholeFrameLiftsTheWideBlurNearOneFromAnyHistory) {
  // Studio 3D leaves its outline and shadow reads out on the strength of this bound
  // (fields::wideBlurNearOne): the first whole-frame mask after a person holds every wide
  // blur at 0.884 or more, whatever the history. Edge_Smooth 1 at 60 fps is its slowest rate.
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Scope", 1);
  rig.set("Edge_Smooth", 1.0f);
  // Coverage rising from 0 to 1 across the picture: a history of every value.
  const host::Image ramp = picture(kW, kH, [](int x, int) {
    const float a = static_cast<float>(x) / static_cast<float>(kW - 1);
    return Texel{a, a, a, a};
  });
  for (int f = 0; f < 4; ++f) rig.frame(ramp, kMask);
  auto leastWideBlur = [&rig] {
    const Texture field = rig.read();
    float least = 1.0f;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) least = std::min(least, at(field, x, y)[2]);
    return least;
  };
  ASSERT_LT(leastWideBlur(), 0.1f) << "the person's history";
  rig.set("Scope", 0);
  rig.frame(ramp, kMask);
  const float least = leastWideBlur();
  EXPECT_GE(least, 0.884f - kByteTol);
  EXPECT_LT(least, 0.95f) << "the history should still show after one whole-frame step";
}

}  // namespace
