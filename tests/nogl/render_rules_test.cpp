// Size, scale and timing rules of the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "pass/render_rules.h"

namespace {

TEST(RenderRules, FieldHeightKeepsTheAspectBetweenSixteenRowsAndAOneToFourPortrait) {
  struct Case {
    int w, h, rows;
  };
  for (const Case& c : {Case{1920, 1080, 270}, Case{1080, 1920, 853}, Case{3840, 1600, 200}, Case{4000, 100, 16},
                        Case{0, 0, 480}, Case{1, 1, 480}, Case{540, 2160, 1920}, Case{541, 2160, 1916},
                        Case{16, 546, 1920}, Case{16, 4000, 1920}, Case{1, 1 << 30, 1920}}) {
    EXPECT_EQ(pass::fieldHeight(c.w, c.h), c.rows) << c.w << "x" << c.h;
  }
}

TEST(RenderRules, RenderScaleAndSize) {
  struct Case {
    int option;  // the Render_Scale index
    int w, h;
    float scale;
    int rw, rh;
  };
  const Case cases[] = {
      {0, 1920, 1080, 1.0f, 1920, 1080}, {0, 3840, 2160, 1.0f, 3840, 2160}, {0, 4096, 2160, 1.0f, 4096, 2160},
      {0, 5120, 2880, 0.75f, 3840, 2160}, {0, 7680, 4320, 0.5f, 3840, 2160}, {-1, 7680, 4320, 0.5f, 3840, 2160},
      {1, 7680, 4320, 1.0f, 7680, 4320}, {2, 1920, 1080, 0.75f, 1440, 810}, {3, 1919, 1079, 0.5f, 960, 540},
      {7, 1920, 1080, 1.0f, 1920, 1080}, {3, 20, 20, 0.5f, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.w << "x" << c.h);
    const float s = pass::renderScale(c.option, c.w, c.h);
    EXPECT_NEAR(s, c.scale, 1e-6f);
    const pass::RenderSize size = pass::renderSize(c.w, c.h, s);
    EXPECT_EQ(size.width, c.rw);
    EXPECT_EQ(size.height, c.rh);
  }
}

TEST(RenderRules, FrameStepFromHostTime) {
  struct Case {
    const char* what;
    std::vector<double> times;
    float last;
  };
  const Case cases[] = {
      {"first frame", {1.0}, 1.0f / 60.0f},
      {"time not advancing", {1.0, 1.0}, 1.0f / 60.0f},
      {"time going back", {2.0, 1.0}, 1.0f / 60.0f},
      {"one-second gap", {1.0, 2.0}, 1.0f / 15.0f},
      {"500 frames per second", {1.0, 1.002}, 1.0f / 240.0f},
      {"30 frames per second", {1.0, 1.0 + 1.0 / 30.0}, 1.0f / 30.0f},
      {"negative times advance like any others", {-5.0, -5.0 + 1.0 / 30.0}, 1.0f / 30.0f},
      {"from negative to positive", {-0.01, 0.01}, 0.02f},
      {"a NaN time", {1.0, std::nan("")}, 1.0f / 60.0f},
      {"the frame after a NaN time", {1.0, std::nan(""), 1.05}, 1.0f / 60.0f},
      {"two frames after a NaN time", {1.0, std::nan(""), 1.05, 1.1}, 0.05f},
      {"the largest jump", {-1e300, 1e300}, 1.0f / 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pass::FrameStep step;
    for (double t : c.times) step.update(t);
    EXPECT_NEAR(step.value(), c.last, 1e-6f);
  }
  pass::FrameStep step;
  step.update(1.0);
  step.update(1.1);
  step.forgetPrevious();  // the targets were reallocated
  EXPECT_FLOAT_EQ(step.update(1.2), 1.0f / 60.0f);
}

TEST(RenderRules, BeatClockCountsBarWraps) {
  pass::BeatClock beat;
  EXPECT_FLOAT_EQ(beat.update(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(beat.update(0.98f), 0.98f);
  EXPECT_FLOAT_EQ(beat.update(0.02f), 1.02f);  // wrapped: one more bar
  EXPECT_FLOAT_EQ(beat.update(0.6f), 1.6f);
  EXPECT_FLOAT_EQ(beat.update(0.3f), 1.3f);  // a step back of less than half a bar is no wrap
}

}  // namespace
