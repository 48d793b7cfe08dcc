// Effect texts through assembly, compile and draw, as a host sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "gl_test_env.h"
#include "stdout_capture.h"

namespace {

using testenv::StdoutCapture;

TEST(EffectAssemblyGl, TextWithoutVoidMainFailsInstantiationWithTheErrorLine) {
  auto lib = testenv::loadTestEffect("no_main");
  ASSERT_TRUE(lib);
  auto fb = host::HostFramebuffer::create(32, 32);
  fb.bindAndClear();
  StdoutCapture capture;
  auto inst = host::PluginInstance::create(*lib, fb);
  const std::string out = capture.finish();
  EXPECT_FALSE(inst);
  EXPECT_EQ(out.rfind("Fragment Shader error: ", 0), 0u) << out;
  EXPECT_NE(out.find("fxMainTarn"), std::string::npos) << out;
  testenv::expectHostState(fb);
  fb.release();
}

TEST(EffectAssemblyGl, EffectWithEveryStageDrawsThroughPlugMain) {
  auto lib = testenv::loadTestEffect("all_stages");
  ASSERT_TRUE(lib);
  auto fb = host::HostFramebuffer::create(96, 54, 0x8814 /*GL_RGBA32F*/);
  // A half-transparent disc as subject, so relief, tube and shadow have an outline.
  host::Image picture = host::Image::filled(96, 54, 0, 0, 0, 0);
  for (int y = 0; y < 54; ++y) {
    for (int x = 0; x < 96; ++x) {
      const float dx = static_cast<float>(x - 48) / 54.0f, dy = static_cast<float>(y - 27) / 54.0f;
      if (dx * dx + dy * dy < 0.09f) {
        float* p = picture.at(x, y);
        p[0] = 0.7f;
        p[1] = 0.5f;
        p[2] = 0.3f;
        p[3] = 1.0f;
      }
    }
  }
  auto input = host::InputTexture::create(picture, 96, 54);
  auto inst = host::PluginInstance::create(*lib, fb);
  ASSERT_TRUE(inst);
  ASSERT_TRUE(inst->setParam("Studio_3D", 1.0f));
  int frame = 0;
  auto draw = [&]() {
    inst->setTime(frame++ / 60.0);
    EXPECT_EQ(inst->process(&input, fb), 0u);
    testenv::expectHostState(fb);
    return fb.read();
  };
  for (int i = 0; i < 3; ++i) draw();
  const host::Image lit = draw();
  // With the motion reveal on, a still picture shows the untouched source everywhere.
  ASSERT_TRUE(inst->setParam("Motion_Mode", 1.0f));
  for (int i = 0; i < 3; ++i) draw();
  const host::Image revealed = draw();
  EXPECT_NEAR(revealed.at(48, 27)[0], 0.7f, 1.0f / 255.0f);
  EXPECT_EQ(revealed.at(90, 5)[3], 0.0f);
  ASSERT_TRUE(inst->setParam("Studio_3D", 0.0f));
  ASSERT_TRUE(inst->setParam("Motion_Mode", 0.0f));
  const host::Image plain = draw();
  // Studio 3D adds a shadow outside the subject, where the plain effect is transparent.
  float shadowAlpha = 0.0f;
  for (int x = 48; x < 96; ++x) shadowAlpha = std::max(shadowAlpha, lit.at(x, 8)[3]);
  EXPECT_EQ(plain.at(90, 5)[3], 0.0f);
  EXPECT_GT(shadowAlpha, 0.0f);
  EXPECT_LE(shadowAlpha, 0.9f + 1e-4f);
  // Inside the subject the plain effect is the tinted source.
  const float* c = plain.at(48, 27);
  EXPECT_NEAR(c[3], 1.0f, 1e-3f);
  EXPECT_NEAR(c[0], 0.7f, 0.02f);
  input.release();
  fb.release();
}

}  // namespace
