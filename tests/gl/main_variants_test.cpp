// Which variant of the main program the framework draws with, through plugMain. The rest
// probe (tests/effects/rest_probe) draws flat red at the strength of `Part` with its rest
// switch's part compiled in and pure green without it, so the picture tells which parts the
// variant carried: a part may be left out exactly on frames where it rests, as the shader
// stages themselves decide, and must be there on every other frame.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gl_test_env.h"

namespace {

constexpr int kW = 16, kH = 16;
constexpr unsigned kRgba32F = 0x8814;

// What drew the probe's centre pixel.
enum class Drew {
  Nothing,            // pure green: every optional part left out
  Part,               // flat red at `Part` (black at 0): the switched part, no stage
  ReliefWithoutPart,  // green lit by Studio 3D
  ReliefWithPart,     // red or black lit by Studio 3D
  Reveal,             // the opaque blue source, shown by the motion reveal where nothing moves
  FaintReveal,        // green with a trace of the blue source: the reveal at a small amount
  Unknown,
};

const char* name(Drew d) {
  switch (d) {
    case Drew::Nothing: return "nothing optional";
    case Drew::Part: return "the switched part";
    case Drew::ReliefWithoutPart: return "Studio 3D without the switched part";
    case Drew::ReliefWithPart: return "Studio 3D with the switched part";
    case Drew::Reveal: return "the motion reveal";
    case Drew::FaintReveal: return "the motion reveal at a small amount";
    case Drew::Unknown: break;
  }
  return "unknown";
}

Drew classify(const float* p) {
  if (p[0] == 0.0f && p[1] == 1.0f && p[2] == 0.0f && p[3] == 1.0f) return Drew::Nothing;
  if (p[1] == 0.0f && p[2] == 0.0f && p[3] == 1.0f) return Drew::Part;
  if (p[2] > 0.9f && p[0] < 0.1f && p[1] < 0.1f) return Drew::Reveal;
  if (p[0] == 0.0f && p[2] > 0.0f && p[2] < 0.01f && p[3] == 1.0f) return Drew::FaintReveal;
  // The relief light keeps the hue of what it lights, and its highlights are nearly white
  // with a little more red than green.
  if (p[1] > p[0] + 0.1f) return Drew::ReliefWithoutPart;
  if (p[0] >= p[1]) return Drew::ReliefWithPart;
  return Drew::Unknown;
}

using Settings = std::vector<std::pair<const char*, float>>;

struct Step {
  Settings params;
  Drew drew;
};

struct VariantCase {
  const char* what;
  std::vector<Step> steps;  // on one instance, in order
};

std::ostream& operator<<(std::ostream& out, const VariantCase& c) { return out << c.what; }

class MainVariantsGl : public ::testing::TestWithParam<VariantCase> {};

TEST_P(MainVariantsGl, LeavesOutExactlyThePartsThatRest) {
  const VariantCase& c = GetParam();
  testenv::context();
  auto lib = testenv::loadTestEffect("rest_probe");
  ASSERT_TRUE(lib);
  host::HostFramebuffer out = host::HostFramebuffer::create(kW, kH, kRgba32F);
  // An opaque blue picture: what the motion reveal shows where nothing moves.
  host::InputTexture input = host::InputTexture::create(host::Image::filled(kW, kH, 0, 0, 1, 1), kW, kH);
  {
    auto inst = host::PluginInstance::create(*lib, out);
    ASSERT_TRUE(inst);
    int frame = 0;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
      for (const auto& [param, value] : c.steps[s].params) ASSERT_TRUE(inst->setParam(param, value)) << param;
      for (int i = 0; i < 3; ++i, ++frame) {
        inst->setTime(frame / 60.0);
        ASSERT_EQ(inst->process(&input, out), 0u);
      }
      testenv::expectHostState(out);
      const host::Image img = out.read();
      const float* p = img.at(kW / 2, kH / 2);
      EXPECT_EQ(name(classify(p)), name(c.steps[s].drew))
          << c.what << ", step " << s << ": pixel (" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
    }
  }
  input.release();
  out.release();
}

INSTANTIATE_TEST_SUITE_P(
    RestProbe, MainVariantsGl,
    ::testing::Values(
        VariantCase{"every part at its default, resting", {{{}, Drew::Nothing}}},
        VariantCase{"the switch's parameter at 0.001", {{{{"Part", 0.001f}}, Drew::Nothing}}},
        VariantCase{"the switch's parameter just above 0.001", {{{{"Part", 0.0011f}}, Drew::Part}}},
        VariantCase{"the switch's parameter at 0.5", {{{{"Part", 0.5f}}, Drew::Part}}},
        VariantCase{"Studio 3D at 0.001", {{{{"Studio_3D", 0.001f}}, Drew::Nothing}}},
        VariantCase{"Studio 3D just above 0.001", {{{{"Studio_3D", 0.0011f}}, Drew::ReliefWithoutPart}}},
        VariantCase{"Studio 3D on, the switch's parameter resting", {{{{"Studio_3D", 0.5f}}, Drew::ReliefWithoutPart}}},
        VariantCase{"Studio 3D on and the switch's parameter at 0.5",
                    {{{{"Studio_3D", 0.5f}, {"Part", 0.5f}}, Drew::ReliefWithPart}}},
        VariantCase{"motion reveal on", {{{{"Motion_Mode", 1.0f}, {"Motion", 1.0f}}, Drew::Reveal}}},
        VariantCase{"motion reveal chosen at amount 0", {{{{"Motion_Mode", 1.0f}, {"Motion", 0.0f}}, Drew::Nothing}}},
        VariantCase{"motion reveal at amount 0.001", {{{{"Motion_Mode", 1.0f}, {"Motion", 0.001f}}, Drew::Nothing}}},
        VariantCase{"motion reveal just above amount 0.001",
                    {{{{"Motion_Mode", 1.0f}, {"Motion", 0.0011f}}, Drew::FaintReveal}}},
        // One instance moving between variants, back to one it built before.
        VariantCase{"parts switched on and off in turn",
                    {{{}, Drew::Nothing},
                     {{{"Studio_3D", 0.5f}}, Drew::ReliefWithoutPart},
                     {{{"Part", 0.5f}}, Drew::ReliefWithPart},
                     {{{"Studio_3D", 0.0f}}, Drew::Part},
                     {{{"Part", 0.0f}}, Drew::Nothing},
                     {{{"Studio_3D", 0.5f}}, Drew::ReliefWithoutPart}}}),
    [](const auto& tp) { return "Case" + std::to_string(tp.index); });

}  // namespace
