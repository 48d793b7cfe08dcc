// The shader clock as the effect receives it, in each clock mode. The mode is decided once
// per process; a private copy of the plug-in library has process state of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_test_env.h"

namespace {

struct Uniforms {
  float time, deltaTime, frame, bpm, phase, resX, resY, beatClock;
};

class ClockGl : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::context();
    fb_ = host::HostFramebuffer::create(8, 4, 0x8814 /*GL_RGBA32F*/);
    input_ = host::InputTexture::create(host::Image::filled(8, 4, 0.5f, 0.5f, 0.5f, 1.0f), 8, 4);
  }
  void TearDown() override {
    inst_.reset();
    lib_.reset();
    input_.release();
    fb_.release();
    unsetenv("FX_DEMO_CLOCK");
  }
  void load() {
    lib_ = testenv::loadTestEffect("uniform_probe");
    ASSERT_TRUE(lib_);
    inst_ = host::PluginInstance::create(*lib_, fb_);
    ASSERT_TRUE(inst_);
  }
  Uniforms frame() {
    EXPECT_EQ(inst_->process(&input_, fb_), 0u);
    const host::Image img = fb_.read();
    const float* a = img.at(0, 0);
    const float* b = img.at(1, 0);
    return {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
  }
  host::HostFramebuffer fb_;
  host::InputTexture input_;
  std::unique_ptr<host::PluginLibrary> lib_;
  std::unique_ptr<host::PluginInstance> inst_;
};

TEST_F(ClockGl, HostModeFollowsHostTimeAndBeat) {
  setenv("FX_DEMO_CLOCK", "", 1);  // present with an empty value still counts
  load();
  Uniforms u = frame();
  EXPECT_EQ(u.time, 0.0f);
  EXPECT_EQ(u.deltaTime, 0.0f);
  EXPECT_EQ(u.frame, 1.0f);
  EXPECT_EQ(u.bpm, 120.0f);  // no beat info yet
  EXPECT_EQ(u.phase, 0.0f);
  EXPECT_EQ(u.resX, 8.0f);
  EXPECT_EQ(u.resY, 4.0f);

  inst_->setTime(4095.9);
  frame();
  inst_->setTime(4096.1);
  u = frame();
  EXPECT_NEAR(u.time, 0.1f, 1e-3f);
  EXPECT_EQ(u.deltaTime, 0.0f);
  EXPECT_EQ(u.frame, 3.0f);

  inst_->setTime(4106.1);
  EXPECT_FLOAT_EQ(frame().deltaTime, 0.25f);
  inst_->setTime(-5.0);
  u = frame();
  EXPECT_FLOAT_EQ(u.time, -5.0f);
  EXPECT_EQ(u.deltaTime, 0.0f);

  inst_->setBeat(128.0f, 0.98f);
  u = frame();
  EXPECT_EQ(u.bpm, 128.0f);
  EXPECT_NEAR(u.beatClock, 0.98f, 1e-6f);
  inst_->setBeat(128.0f, 0.02f);
  EXPECT_NEAR(frame().beatClock, 1.02f, 1e-6f);
}

TEST_F(ClockGl, WallModeIgnoresHostTimeAndStaysDecided) {
  unsetenv("FX_DEMO_CLOCK");
  load();
  inst_->setTime(1000.0);
  const Uniforms first = frame();
  EXPECT_EQ(first.frame, 1.0f);
  EXPECT_GT(first.time, 0.0f);  // seconds since construction: small, not zero
  EXPECT_LT(first.time, 60.0f);

  setenv("FX_DEMO_CLOCK", "1", 1);  // too late: the mode is fixed for the process
  inst_->setTime(3000.0);
  const Uniforms second = frame();
  EXPECT_GE(second.time, first.time);
  EXPECT_LT(second.time, 60.0f);
  EXPECT_FLOAT_EQ(second.deltaTime, second.time - first.time);
}

}  // namespace
