// The motion field as the built framework stores it, read back through the field_probe test
// effect and compared with values computed from the pass formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "field_probe_rig.h"

namespace {

using namespace fieldtest;

// ---- motion --------------------------------------------------------------------------------

TEST(FieldsGl, MotionRespondsAboveTheSensitivityThreshold) {
  struct Change {
    int levels;     // luma change in 8-bit steps
    float anchor;   // 0 or 1 where the response must be exactly that, -1 elsewhere
  };
  struct Row {
    float sens;
    std::vector<Change> changes;
  };
  // Thresholds 0.14, 0.0632, 0.012; full response from 0.37, 0.178, 0.05.
  const Row rows[] = {
      {0.0f, {{35, 0}, {60, -1}, {95, 1}}},
      {0.6f, {{15, 0}, {16, 0}, {30, -1}, {46, 1}, {60, 1}}},
      {1.0f, {{3, 0}, {8, -1}, {13, 1}}},
  };
  constexpr int kBase = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE("Motion_Sens " + std::to_string(row.sens));
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Edge_Smooth", 0);
    rig.set("Motion_Sens", row.sens);
    std::vector<Texel> changed;
    for (const Change& c : row.changes) changed.push_back(grey(kBase + c.levels));

    // Warm-up: the first two frames see no motion whatever changes, and store the luma.
    const host::Image warmUp[2] = {cutOut(), uniform(byte(kBase), byte(kBase), byte(kBase), 1)};
    for (const host::Image& pic : warmUp) {
      rig.frame(pic, kMotion);
      const Texture m = rig.read();
      const Texture input = asInput(pic);
      fieldref::MotionUniforms u;
      EXPECT_TRUE(channelNear(m, [](int, int) { return 0.0f; }, 0, 0.0f));
      EXPECT_TRUE(channelNear(m, [](int, int) { return 0.0f; }, 1, 0.0f));
      EXPECT_TRUE(channelNear(m, [&](int x, int y) { return fieldref::motionAt(input, m, u, x, y)[2]; }, 2,
                              kFilteredTol));
    }

    rig.frame(bands(changed), kMotion);
    const Texture m = rig.read();
    const float thr = 0.14f - 0.128f * row.sens;
    const float stored = fieldref::roundToHalf(byte(kBase));
    for (std::size_t i = 0; i < row.changes.size(); ++i) {
      const Change& c = row.changes[i];
      SCOPED_TRACE("change " + std::to_string(c.levels) + "/255");
      const float raw = smoothstep(thr, 2.5f * thr + 0.02f, std::fabs(byte(kBase + c.levels) - stored));
      const Texel t = at(m, bandCentre(static_cast<int>(i)), 100);
      EXPECT_NEAR(t[1], raw, kHalfTol);
      if (c.anchor >= 0) {
        EXPECT_EQ(t[1], c.anchor);
      }
      EXPECT_EQ(t[0], t[1]) << "the history starts from this frame's motion";
    }

    // A still frame: no new motion; the trail fades and spreads to its neighbours.
    rig.frame(bands(changed), kMotion);
    const Texture still = rig.read();
    fieldref::MotionUniforms u;
    u.sens = row.sens;
    const Texture input = asInput(bands(changed));
    EXPECT_TRUE(channelNear(still, [](int, int) { return 0.0f; }, 1, 0.0f));
    EXPECT_TRUE(channelNear(still, [&](int x, int y) { return fieldref::motionAt(input, m, u, x, y)[0]; }, 0, kHalfTol));
  }
}

TEST(FieldsGl, MotionTrailFadesByTheDecayPerSixtiethOfASecond) {
  struct Row {
    const char* what;
    float motionDecay;
    double step;
    float decay;
  };
  const Row rows[] = {
      {"0.92 at 60 fps", 0.92f, k60, 0.92f},
      {"0.92 at 30 fps", 0.92f, k30, 0.8464f},
      {"1 behaves as 0.999", 1.0f, k60, 0.999f},
      {"negative leaves no trail", -0.5f, k60, 0.0f},
  };
  const host::Image dark = uniform(byte(100), byte(100), byte(100), 1);
  const host::Image light = uniform(byte(200), byte(200), byte(200), 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Edge_Smooth", 0);
    rig.set("Motion_Decay", row.motionDecay);
    rig.frame(dark, kMotion, row.step);
    rig.frame(dark, kMotion, row.step);
    rig.frame(light, kMotion, row.step);  // the whole picture moves: history 1 everywhere
    EXPECT_EQ(at(rig.read(), 240, 135)[0], 1.0f);
    // From here on the picture is still: the uniform trail fades by `decay` per frame.
    rig.frame(light, kMotion, row.step);
    Texel t = at(rig.read(), 240, 135);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_NEAR(t[0], row.decay, kHalfTol);
    rig.frame(light, kMotion, row.step);
    EXPECT_NEAR(at(rig.read(), 240, 135)[0], row.decay * row.decay, kHalfTol);
  }
}

TEST(FieldsGl, MotionTrailOfAStillPictureDiesWithinAboutOneSecond) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);
  rig.set("Motion_Decay", 0.92f);
  const host::Image dark = uniform(byte(100), byte(100), byte(100), 1);
  const host::Image light = uniform(byte(200), byte(200), byte(200), 1);
  rig.frame(dark, kMotion);
  rig.frame(dark, kMotion);
  rig.frame(light, kMotion);
  int firstBelow = 0;
  for (int still = 1; still <= 60 && !firstBelow; ++still) {
    rig.frame(light, kMotion);
    const float r = at(rig.read(), 240, 135)[0];
    if (r < 0.01f) firstBelow = still;
  }
  EXPECT_EQ(firstBelow, 56);
}

}  // namespace
