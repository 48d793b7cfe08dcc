// Per-frame rules of the debris stage, no GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "debris/debris_frame.h"

namespace {

TEST(DebrisFrameNoGl, DebrisIsWantedOnlyWithAMaterialAndAnAmount) {
  struct Case {
    float amount;
    int option;
    bool wanted;
  };
  const Case cases[] = {{0.35f, 0, false}, {0.35f, 1, true},   {0.35f, 11, true}, {0.001f, 3, false},
                        {0.0011f, 3, true}, {0.0f, 3, false},  {-1.0f, 3, false}, {1.0f, -1, true}};
  for (const Case& c : cases)
    EXPECT_EQ(debris::debrisWanted({c.amount, 1.0f, 1.0f, c.option}), c.wanted) << c.amount << " " << c.option;
}

TEST(DebrisFrameNoGl, AspectFallsBackBelowOneRowOfHeight) {
  EXPECT_FLOAT_EQ(debris::debrisAspect(1920, 1080), 1920.0f / 1080.0f);
  EXPECT_FLOAT_EQ(debris::debrisAspect(1080, 1920), 0.5625f);
  EXPECT_EQ(debris::debrisAspect(640, 0), 1.7778f);
}

TEST(DebrisFrameNoGl, ClockWrapsAt4096Seconds) {
  EXPECT_FLOAT_EQ(debris::advanceDebrisTime(0.0f, 1.0f / 60.0f), 1.0f / 60.0f);
  EXPECT_NEAR(debris::advanceDebrisTime(4095.99f, 0.03f), 0.02f, 1e-3f);
  EXPECT_FLOAT_EQ(debris::advanceDebrisTime(4000.0f, 96.0f), 0.0f);
}

TEST(DebrisFrameNoGl, SeedRepeatsEvery9973FramesAndSurvivesTheCounterWrap) {
  EXPECT_FLOAT_EQ(debris::debrisSeed(1), 1.61803f);
  EXPECT_FLOAT_EQ(debris::debrisSeed(9973), 1.0f);
  EXPECT_FLOAT_EQ(debris::debrisSeed(9974), debris::debrisSeed(1));
  // The counter is unsigned: its largest value is 4294967295 = 430659 * 9973 + 5088.
  EXPECT_FLOAT_EQ(debris::debrisSeed(UINT32_MAX), 5088.0f * 0.61803f + 1.0f);
  EXPECT_FLOAT_EQ(debris::debrisSeed(0), 1.0f);
}

}  // namespace
