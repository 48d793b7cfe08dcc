// Input stabilisation and the motion reveal as the built framework runs them, read back
// through the field_probe test effect and compared with values computed from the pass
// formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "field_probe_rig.h"

namespace {

using namespace fieldtest;

// ---- input stabilisation and motion reveal -------------------------------------------------

TEST(FieldsGl, StabilisationAndRevealRunWhenWanted) {
  struct Row {
    const char* what;
    float scope, edgeSmooth, motionMode, motion;
    bool stabilised, reveal;
  };
  const Row rows[] = {
      {"person with edge smoothing", 1, 0.8f, 0, 1, true, false},
      {"person without edge smoothing", 1, 0, 0, 1, false, false},
      {"full frame, reveal off", 0, 0.8f, 0, 1, false, false},
      {"full frame, reveal on", 0, 0.8f, 1, 1, true, true},
      {"reveal mode with Motion 0", 0, 0.8f, 1, 0, false, false},
      {"reveal on, no edge smoothing", 1, 0, 1, 1, true, true},
  };
  // At "50%" the render size is 240 x 135, and the stabilised input is limited to it: its
  // size tells whether the pass ran.
  const host::Image pic = cutOut();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Render_Scale", 3);
    rig.set("Scope", row.scope);
    rig.set("Edge_Smooth", row.edgeSmooth);
    rig.set("Motion_Mode", row.motionMode);
    rig.set("Motion", row.motion);
    const auto input = rig.probedSize(pic, kInput);
    EXPECT_EQ(input, row.stabilised ? std::make_pair(240, 135) : std::make_pair(kW, kH));
    const auto reveal = rig.probedSize(pic, kReveal);
    EXPECT_EQ(reveal, row.reveal ? std::make_pair(240, 135) : std::make_pair(0, 0));
  }
}

TEST(FieldsGl, StabilisedSizeFollowsTheInputAllocation) {
  struct Row {
    const char* what;
    int viewportW, viewportH;
    float renderScale;
    int pictureW, pictureH, hardwareW, hardwareH;
    std::pair<int, int> expected;
  };
  const Row rows[] = {
      {"allocation larger than the picture", 1920, 1080, 1, 1920, 1080, 1920, 1088, {1920, 1088}},
      {"limited to the render size at 50%", 3840, 2160, 3, 3840, 2160, 3840, 2160, {1920, 1080}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig(row.viewportW, row.viewportH);
    ASSERT_TRUE(rig.ok());
    rig.set("Render_Scale", row.renderScale);
    // Transparent picture: the host fills the rest of the allocation with opaque magenta.
    const host::Image pic = uniform(0, 0, 0, 0, row.pictureW, row.pictureH);
    EXPECT_EQ(rig.probedSize(pic, kInput, row.hardwareW, row.hardwareH), row.expected);
    // The stabilised picture covers the allocation like the input, so maxUV still keeps
    // the mask inside the picture: nothing of the magenta padding is subject.
    rig.frame(pic, kMask, k60, row.hardwareW, row.hardwareH);
    EXPECT_TRUE(channelNear(rig.read(kW, kH), [](int, int) { return 0.0f; }, 0, 0.0f));
  }
}

TEST(FieldsGl, StabiliserSmoothsAlphaAndKeepsTheColourOfFadingPixels) {
  struct Band {
    const char* what;
    Texel first, before, after;
  };
  const Band cases[] = {
      {"small alpha change is blended in", grey(128, 0.5f), grey(128, 0.6f), grey(128, 0.65f)},
      {"large alpha change is taken whole", grey(128, 0.9f), grey(128, 0.9f), grey(128, 0.4f)},
      {"fading pixel keeps its colour", {0.24f, 0.12f, 0.06f, 0.3f}, {0.24f, 0.12f, 0.06f, 0.3f}, {0, 0, 0.015f, 0.015f}},
      {"transparent stays black", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"opaque stays as it is", grey(77), grey(77), grey(77)},
  };
  std::vector<Texel> first, before, after;
  for (const Band& c : cases) {
    first.push_back(c.first);
    before.push_back(c.before);
    after.push_back(c.after);
  }
  // One instance shows the stabilised input, a second identical one the mask made from it.
  Rig rig, maskRig;
  ASSERT_TRUE(rig.ok() && maskRig.ok());
  const host::Image frames[] = {bands(first), bands(before), bands(before), bands(after)};
  Texture previous, previousMask;
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    rig.frame(frames[f], kInput);
    maskRig.frame(frames[f], kMask);
    const Texture stabilised = rig.read();
    const Texture input = asInput(frames[f]);
    if (f < 2) {
      // Warm-up: the input's alpha passes through.
      EXPECT_TRUE(channelNear(stabilised, [&](int x, int y) { return input.texel(x, y)[3]; }, 3, kByteTol));
    }
    if (f == 3) {
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int x = bandCentre(static_cast<int>(i));
        Texel expected = fieldref::stabiliserOf(input.texel(x, 100), previous.texel(x, 100), 0.28f, 1.0f);
        const Texel actual = stabilised.texel(x, 100);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(actual[ch], expected[ch], kByteTol) << "channel " << ch;
      }
      EXPECT_NEAR(stabilised.texel(bandCentre(0), 100)[3], 0.614f, kByteTol) << "0.05 moves it by 0.014";
      EXPECT_NEAR(stabilised.texel(bandCentre(1), 100)[3], 0.4f, kByteTol);
      const Texel faded = stabilised.texel(bandCentre(2), 100);
      EXPECT_GT(faded[0], 2.0f * faded[2]) << "still the old orange, not the new blue";

      // The mask reads the stabilised alpha (and smooths it once more), not the host's 0.65.
      const float p = previousMask.texel(bandCentre(0), 100)[0];
      const float c = fieldref::roundToHalf(stabilised.texel(bandCentre(0), 100)[3]);
      EXPECT_NEAR(maskRig.read().texel(bandCentre(0), 100)[0], p + (c - p) * 0.28f, kByteTol);
    }
    previous = stabilised;
    previousMask = maskRig.read();
  }
}

TEST(FieldsGl, StabiliserFiltersTheInputWhereTheRenderSizeLimitsIt) {
  // At "50%" the stabilised target is 240 x 135: each of its pixels filters four input
  // pixels, which inside a band all hold the band's colour; the smoothing rule is the same.
  const std::vector<Texel> first{grey(128, 0.5f), grey(128, 0.9f), {0.24f, 0.12f, 0.06f, 0.3f}};
  const std::vector<Texel> before{grey(128, 0.6f), grey(128, 0.9f), {0.24f, 0.12f, 0.06f, 0.3f}};
  const std::vector<Texel> after{grey(128, 0.65f), grey(128, 0.4f), {0, 0, 0.015f, 0.015f}};
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Render_Scale", 3);
  const host::Image frames[] = {bands(first), bands(before), bands(before), bands(after)};
  Texture previous;
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    rig.frame(frames[f], kInput);
    const Texture stabilised = rig.read(kW / 2, kH / 2);
    const Texture input = asInput(frames[f]);
    for (std::size_t i = 0; i < first.size(); ++i) {
      const int x = bandCentre(static_cast<int>(i));
      const Texel actual = stabilised.texel(x / 2, 50);
      const Texel expected = f < 2 ? input.texel(x, 100)
                                   : fieldref::stabiliserOf(input.texel(x, 100), previous.texel(x / 2, 50), 0.28f, 1.0f);
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(actual[ch], expected[ch], kByteTol) << "band " << i << " channel " << ch;
    }
    previous = stabilised;
  }
}

TEST(FieldsGl, RevealCountsChangedNeighbours) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);  // the stabiliser runs for the reveal but passes the alpha on
  rig.set("Motion_Mode", 1);
  rig.set("Motion", 1);
  rig.set("Motion_Sens", 0.6f);  // thr 0.074
  rig.set("Motion_Decay", 0.92f);

  // Grey, with a black half-transparent strip where only alpha can change.
  const auto base = [](int x, int y) {
    return (x >= 250 && x < 350 && y >= 30 && y < 80) ? Texel{0, 0, 0, byte(200)} : grey(128);
  };
  auto blockOf = [](int x0, int y0, int w, int h) {
    return [=](int x, int y) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; };
  };
  const auto bigBlock = blockOf(400, 200, 20, 20);
  const host::Image first = picture(kW, kH, base);
  const host::Image second = picture(kW, kH, [&](int x, int y) { return bigBlock(x, y) ? grey(255) : base(x, y); });
  struct Pattern {
    const char* what;
    std::function<bool(int, int)> where;
    Texel changed;
    int cx, cy;
    float raw;
  };
  const Pattern patterns[] = {
      {"three in a row", blockOf(50, 50, 3, 1), grey(188), 51, 50, 0.104f},
      {"two in a row", blockOf(100, 50, 2, 1), grey(188), 100, 50, 0.0f},
      {"luma change 20/255 is above thr", blockOf(150, 50, 3, 3), grey(148), 151, 51, 1.0f},
      {"luma change 18/255 is below", blockOf(200, 50, 3, 3), grey(146), 201, 51, 0.0f},
      {"alpha change 24/255 counts 0.8 of it", blockOf(270, 50, 3, 3), {0, 0, 0, byte(176)}, 271, 51, 1.0f},
      {"alpha change 23/255 does not", blockOf(320, 50, 3, 3), {0, 0, 0, byte(177)}, 321, 51, 0.0f},
  };
  const host::Image third = picture(kW, kH, [&](int x, int y) {
    for (const Pattern& p : patterns)
      if (p.where(x, y)) return p.changed;
    return bigBlock(x, y) ? grey(255) : base(x, y);
  });

  // The first two reveal passes report nothing, whatever changed.
  for (const host::Image* pic : {&first, &second}) {
    rig.frame(*pic, kReveal);
    EXPECT_TRUE(channelNear(rig.read(), [](int, int) { return 0.0f; }, 1, 0.0f));
  }
  rig.frame(third, kReveal);
  const Texture revealed = rig.read();
  const Texture zero = Texture::filled(kW, kH, {0, 0, 0, 0});
  const fieldref::RevealUniforms u;  // thr 0.074, decay 0.92, warm
  const Texture cur = asInput(third), prev = asInput(second);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(channelNear(revealed, [&](int x, int y) { return fieldref::revealAt(cur, prev, zero, u, x, y)[ch]; },
                            ch, kByteTol));
  }
  for (const Pattern& p : patterns) EXPECT_NEAR(revealed.texel(p.cx, p.cy)[1], p.raw, kByteTol) << p.what;

  // A still frame: nothing new, the trail blurs and fades.
  rig.frame(third, kReveal);
  const Texture trail = rig.read();
  EXPECT_TRUE(channelNear(trail, [](int, int) { return 0.0f; }, 1, 0.0f));
  EXPECT_TRUE(channelNear(trail, [&](int x, int y) { return fieldref::revealAt(cur, cur, revealed, u, x, y)[0]; }, 0,
                          kByteTol));
}

}  // namespace
