// The Nodeweave effect on a moving subject: a disc slid across the frame, as a cut-out
// with alpha. Scope "Person" keeps the network on the subject; "Motion" mode shows the
// effect only where the picture moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gl_test_env.h"

namespace {

constexpr int kW = 320, kH = 180;
constexpr float kRadius = 40.0f;

float discX(int frame) { return 60.0f + 6.0f * static_cast<float>(frame); }

bool insideDisc(int x, int y, float cx, float margin) {
  const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - kH / 2.0f;
  return std::sqrt(dx * dx + dy * dy) < kRadius + margin;
}

// A warm-coloured disc over `background` (premultiplied; alpha 0 for a cut-out).
host::Image discFrame(int frame, const float* background) {
  host::Image img = host::Image::filled(kW, kH, background[0], background[1], background[2], background[3]);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (insideDisc(x, y, discX(frame), 0.0f)) {
        float* p = img.at(x, y);
        p[0] = 0.9f;
        p[1] = 0.6f;
        p[2] = 0.3f;
        p[3] = 1.0f;
      }
  return img;
}

class SubjectEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FX_DEMO_CLOCK", "1", 1);
    lib_ = testenv::loadNodeweave();
    ASSERT_TRUE(lib_);
    fb_ = host::HostFramebuffer::create(kW, kH);
  }
  void TearDown() override {
    fb_.release();
    lib_.reset();
    unsetenv("FX_DEMO_CLOCK");
  }
  std::unique_ptr<host::PluginLibrary> lib_;
  host::HostFramebuffer fb_;
};

TEST_F(SubjectEndToEnd, PersonScopeKeepsTheNetworkOnTheSubject) {
  const float clear[4] = {0, 0, 0, 0};
  auto input = host::InputTexture::create(discFrame(0, clear), kW, kH);
  auto inst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(inst);
  ASSERT_TRUE(inst->setParam("Scope", 1.0f));
  ASSERT_TRUE(inst->setParam("Cell", 60.0f));
  const int frames = 12;
  for (int f = 0; f < frames; ++f) {
    input.update(discFrame(f, clear));
    inst->setTime(f / 30.0);
    ASSERT_EQ(inst->process(&input, fb_), 0u);
  }
  const host::Image out = fb_.read();
  EXPECT_TRUE(testenv::validPremultiplied(out));
  const float cx = discX(frames - 1);
  int inside = 0, insideShown = 0, outsideShown = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float a = out.at(x, y)[3];
      if (insideDisc(x, y, cx, -4.0f)) {
        ++inside;
        if (a > 0.5f) ++insideShown;
      } else if (!insideDisc(x, y, cx, 12.0f) && a > 0.02f) {
        ++outsideShown;  // far from the subject (beyond what inertia can shift): nothing
      }
    }
  EXPECT_GT(insideShown, inside * 9 / 10);  // the tinted subject is drawn
  EXPECT_EQ(outsideShown, 0);
}

TEST_F(SubjectEndToEnd, MotionModeShowsTheEffectOnlyWhereThePictureMoves) {
  const float backdrop[4] = {0.2f, 0.25f, 0.3f, 1.0f};
  auto input = host::InputTexture::create(discFrame(0, backdrop), kW, kH);
  auto inst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(inst);
  ASSERT_TRUE(inst->setParam("Motion_Mode", 1.0f));
  ASSERT_TRUE(inst->setParam("Cell", 30.0f));
  const int frames = 10;
  for (int f = 0; f < frames; ++f) {
    input.update(discFrame(f, backdrop));
    inst->setTime(f / 30.0);
    ASSERT_EQ(inst->process(&input, fb_), 0u);
  }
  const host::Image out = fb_.read();
  const host::Image in = discFrame(frames - 1, backdrop);
  // Still parts (the right of the frame, which the disc has not reached) show the input.
  int still = 0, stillChanged = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = kW - 60; x < kW; ++x) {
      ++still;
      if (std::fabs(out.at(x, y)[0] - in.at(x, y)[0]) > 2.0f / 255.0f) ++stillChanged;
    }
  EXPECT_EQ(stillChanged, 0) << "of " << still;
  // The disc's leading edge moved this frame: there the effect shows (dimmed, tinted).
  const float edgeX = discX(frames - 1) + kRadius - 3.0f;
  const float* p = out.at(static_cast<int>(edgeX), kH / 2);
  const float* q = in.at(static_cast<int>(edgeX), kH / 2);
  EXPECT_GT(std::fabs(p[0] - q[0]) + std::fabs(p[2] - q[2]), 0.1f);
}

}  // namespace
