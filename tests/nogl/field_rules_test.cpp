// Uniform values and decisions of the analysis passes, checked against worked numbers.
#include "fields/field_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace fields {
namespace {

using pass::PixelSize;
using pass::WarmUp;

constexpr float k60fps = 1.0f / 60.0f;
constexpr float k30fps = 1.0f / 30.0f;

TEST(FieldRulesNoGl, SmoothingRatesFollowTimeNotFrames) {
  struct Row {
    const char* what;
    float edgeSmooth, step, mask, stabiliser;
  };
  const Row rows[] = {
      {"ES 0.8 at 60 fps", 0.8f, k60fps, 0.28f, 0.28f},
      {"ES 0.8 at 30 fps", 0.8f, k30fps, 0.4816f, 0.4816f},
      {"ES 0.8 at 240 fps", 0.8f, 1.0f / 240.0f, 1.0f - std::pow(0.72f, 0.25f), 1.0f - std::pow(0.72f, 0.25f)},
      {"ES 1 at 60 fps", 1.0f, k60fps, 0.1f, 0.1f},
      {"ES 0 switches smoothing off", 0.0f, k60fps, 1.0f, 1.0f},
      // Just above the mask's off switch the rate is nearly 1 anyway; at the switch it is 1.
      {"ES 0.001 is off for the mask", 0.001f, k60fps, 1.0f, 1.0f - 0.0009f},
      {"ES 0.002 smooths the mask", 0.002f, k60fps, 1.0f - 0.0018f, 1.0f - 0.0018f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_NEAR(maskSmoothingRate(r.edgeSmooth, r.step), r.mask, 2e-6f);
    EXPECT_NEAR(stabiliserRate(r.edgeSmooth, r.step), r.stabiliser, 2e-6f);
  }
}

TEST(FieldRulesNoGl, TrailDecayClampsAndFollowsTime) {
  struct Row {
    const char* what;
    float motionDecay, step, decay;
  };
  const Row rows[] = {
      {"0.92 at 60 fps", 0.92f, k60fps, 0.92f},
      {"0.92 at 30 fps", 0.92f, k30fps, 0.8464f},
      {"1 behaves as 0.999", 1.0f, k60fps, 0.999f},
      {"5 behaves as 0.999", 5.0f, k30fps, 0.999f * 0.999f},
      {"negative gives no trail", -0.3f, k60fps, 0.0f},
      {"0 gives no trail", 0.0f, k60fps, 0.0f},
      {"NaN gives no trail", std::nanf(""), k60fps, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_NEAR(trailDecay(r.motionDecay, r.step), r.decay, 2e-6f);
  }
}

TEST(FieldRulesNoGl, MaskModeAndRevealThreshold) {
  EXPECT_EQ(maskModeFor(0, 1), 0.0f);
  EXPECT_EQ(maskModeFor(1, 1), 1.0f);
  EXPECT_EQ(maskModeFor(1, 0), 2.0f) << "full frame overrides the mask source";
  EXPECT_EQ(maskModeFor(0, 0), 2.0f);

  EXPECT_NEAR(revealThreshold(0.6f), 0.074f, 1e-7f);
  EXPECT_NEAR(revealThreshold(0.0f), 0.14f, 1e-7f);
  EXPECT_NEAR(revealThreshold(1.0f), 0.03f, 1e-7f);
}

TEST(FieldRulesNoGl, InertiaDiscAspect) {
  EXPECT_FLOAT_EQ(inertiaAspectYX(1920, 1080), 0.5625f);
  EXPECT_FLOAT_EQ(inertiaAspectYX(1080, 1920), 1920.0f / 1080.0f);
  EXPECT_FLOAT_EQ(inertiaAspectYX(0, 7), 7.0f) << "a zero-width viewport must not divide by zero";
}

TEST(FieldRulesNoGl, StabilisedSize) {
  struct Row {
    const char* what;
    int hw, hh;
    bool internal;
    PixelSize render, expected;
  };
  const Row rows[] = {
      {"allocated area kept, not the visible one", 1920, 1088, false, {1920, 1080}, {1920, 1088}},
      {"50% on 3840x2160", 3840, 2160, true, {1920, 1080}, {1920, 1080}},
      {"render size only limits", 1280, 720, true, {1920, 1080}, {1280, 720}},
      {"limit only during an internal render", 3840, 2160, false, {1920, 1080}, {3840, 2160}},
      {"each side limited on its own", 4096, 1000, true, {2880, 1620}, {2880, 1000}},
      {"never empty", 0, -4, false, {16, 16}, {1, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(stabilisedSize(r.hw, r.hh, r.internal, r.render), r.expected);
  }
}

TEST(FieldRulesNoGl, StabiliserWants) {
  struct Row {
    const char* what;
    bool revealOption;
    int motionMode;
    float motion;
    int scope;
    float edgeSmooth;
    bool stabilise, reveal;
  };
  const Row rows[] = {
      {"person with edge smoothing", true, 0, 1, 1, 0.8f, true, false},
      {"person, smoothing off", true, 0, 1, 1, 0.001f, false, false},
      {"full frame, reveal off: never", true, 0, 1, 0, 0.8f, false, false},
      {"full frame with reveal", true, 1, 1, 0, 0.8f, false, true},
      {"reveal at Motion 0.001 is off", true, 1, 0.001f, 1, 0, false, false},
      {"reveal at Motion 0.002", true, 1, 0.002f, 1, 0, false, true},
      {"no reveal without the option", false, 1, 1, 0, 0.8f, false, false},
      {"both", true, 1, 1, 1, 0.5f, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::optional<fields::MotionSettings> motion;
    if (r.revealOption) motion = fields::MotionSettings{r.motionMode, r.motion, 0.6f, 0.92f};
    const StabiliserWants w = stabiliserWants(fields::MaskSettings{r.scope, 0, 0.12f, r.edgeSmooth}, motion);
    EXPECT_EQ(w.stabilise, r.stabilise);
    EXPECT_EQ(w.reveal, r.reveal);
  }
}

// Runs a warm-up through `runs` passes and tells whether the next one would trust history.
bool warmAfter(WarmUp w, int runs) {
  for (int i = 0; i < runs; ++i) w.ran();
  return w.done();
}

TEST(FieldRulesNoGl, WarmUpIgnoresHistoryForTwoRuns) {
  WarmUp w;
  EXPECT_EQ(w.warm(), 0.0f);
  EXPECT_FALSE(warmAfter(w, 1));
  EXPECT_TRUE(warmAfter(w, 2));
  EXPECT_TRUE(warmAfter(w, 7));
  w.ran();
  w.ran();
  EXPECT_EQ(w.warm(), 1.0f);
  w.restart();
  EXPECT_EQ(w.warm(), 0.0f);
}

// A sequence of frames: each row is one frame's wants; the columns after it are the state
// the frame leaves (flags, and whether each warm-up was restarted that frame).
TEST(FieldRulesNoGl, StabiliserActivityRestartsWarmUpsAfterPauses) {
  struct Frame {
    const char* what;
    StabiliserWants wants;
    bool stabilising, revealing, stabRestarted, revealRestarted;
  };
  const Frame frames[] = {
      {"first frame, stabilise only", {true, false}, true, false, true, true},
      {"still stabilising", {true, false}, true, false, false, false},
      {"reveal switched on", {true, true}, true, true, false, true},
      {"reveal continues", {true, true}, true, true, false, false},
      {"reveal alone", {false, true}, true, true, false, false},
      {"nothing wanted", {false, false}, false, false, false, false},
      {"reveal after a pause", {false, true}, true, true, true, true},
      {"reveal off again", {true, false}, true, false, false, false},
  };
  StabiliserActivity activity;
  WarmUp stab, reveal;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    // Run both passes to the end of their warm-up, so a restart shows.
    for (int i = 0; i < 2; ++i) {
      stab.ran();
      reveal.ran();
    }
    updateStabiliserActivity(f.wants, activity, stab, reveal);
    EXPECT_EQ(activity.stabilising, f.stabilising);
    EXPECT_EQ(activity.revealing, f.revealing);
    EXPECT_EQ(!stab.done(), f.stabRestarted);
    EXPECT_EQ(!reveal.done(), f.revealRestarted);
  }
}

}  // namespace
}  // namespace fields
