// The framework's choice between its main program and the lean one, through plugMain: the
// rest probe (tests/effects/rest_probe) is pure green only when the lean program drew, which
// must happen exactly on frames where its rest switch's parameter, Studio 3D and the motion
// reveal all rest, as the shader stages themselves decide.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "gl_test_env.h"

namespace {

constexpr int kW = 16, kH = 16;
constexpr unsigned kRgba32F = 0x8814;

struct ChoiceCase {
  const char* what;
  std::vector<std::pair<const char*, float>> params;
  bool lean;
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.what; }

class LeanMainGl : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LeanMainGl, DrawsLeanExactlyWhileEveryLeftOutPartRests) {
  const ChoiceCase& c = GetParam();
  testenv::context();
  auto lib = testenv::loadTestEffect("rest_probe");
  ASSERT_TRUE(lib);
  host::HostFramebuffer out = host::HostFramebuffer::create(kW, kH, kRgba32F);
  // An opaque blue picture: what the motion reveal shows where nothing moves.
  host::InputTexture input = host::InputTexture::create(host::Image::filled(kW, kH, 0, 0, 1, 1), kW, kH);
  {
    auto inst = host::PluginInstance::create(*lib, out);
    ASSERT_TRUE(inst);
    for (const auto& [name, value] : c.params) ASSERT_TRUE(inst->setParam(name, value)) << name;
    for (int i = 0; i < 3; ++i) {
      inst->setTime(i / 60.0);
      ASSERT_EQ(inst->process(&input, out), 0u);
    }
    testenv::expectHostState(out);
    const host::Image img = out.read();
    const float* p = img.at(kW / 2, kH / 2);
    const bool green = p[0] == 0.0f && p[1] == 1.0f && p[2] == 0.0f && p[3] == 1.0f;
    EXPECT_EQ(green, c.lean) << c.what << ": pixel (" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
  }
  input.release();
  out.release();
}

INSTANTIATE_TEST_SUITE_P(
    RestProbe, LeanMainGl,
    ::testing::Values(ChoiceCase{"every part at its default, resting", {}, true},
                      ChoiceCase{"the switch's parameter at 0.001", {{"Part", 0.001f}}, true},
                      ChoiceCase{"the switch's parameter just above 0.001", {{"Part", 0.0011f}}, false},
                      ChoiceCase{"the switch's parameter at 0.5", {{"Part", 0.5f}}, false},
                      ChoiceCase{"Studio 3D at 0.001", {{"Studio_3D", 0.001f}}, true},
                      ChoiceCase{"Studio 3D on", {{"Studio_3D", 0.5f}}, false},
                      ChoiceCase{"motion reveal on", {{"Motion_Mode", 1.0f}, {"Motion", 1.0f}}, false},
                      ChoiceCase{"motion reveal chosen at amount 0", {{"Motion_Mode", 1.0f}, {"Motion", 0.0f}}, true}),
    [](const auto& tp) { return "Case" + std::to_string(tp.index); });

}  // namespace
