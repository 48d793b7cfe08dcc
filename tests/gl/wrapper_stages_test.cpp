// The wrapper stages (shaders/wrapper_main.glsl, and the entries of the pre and state
// programs) on real GL: inertia, Studio 3D and the motion reveal around a probe effect's own
// main, drawn into an RGBA32F target and compared with values computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "gl/glsl_probe.h"
#include "gl/library_probe_support.h"

namespace {

using namespace librarytest;

// ---------------------------------------------------------------------------- wrapper stages

const char* const kShowCoordinates = "void main() { fragColor = vec4(fxUV, fxUV0); }\n";

struct InertiaCase {
  const char* name;
  bool stage;
  std::array<float, 2> D;        // the inertia field's low-passed displacement, constant
  float inertia;
  std::array<float, 2> maxUV;
  std::array<float, 2> applied;  // the displacement the picture should take, in uv
};

void PrintTo(const InertiaCase& c, std::ostream* os) { *os << c.name; }

class WrapperInertiaGl : public ShaderLibraryGl, public ::testing::WithParamInterface<InertiaCase> {};

TEST_P(WrapperInertiaGl, DisplacesTheEffectCoordinate) {
  // The displacement comes from the inertia field alone: the physics field's own spring,
  // the low-pass's input, points the other way.
  const InertiaCase& c = GetParam();
  probe::Request r;
  r.width = 4;
  r.height = 4;
  r.effect = kShowCoordinates;
  r.switches.genericInertia = c.stage;
  r.textures.push_back({"physField", host::Image::filled(4, 4, 0.5f, 0.5f, -c.D[0], -c.D[1]), false});
  r.textures.push_back({"inertiaField", host::Image::filled(4, 4, c.D[0], c.D[1], 0, 0), false});
  r.uniforms = {value("Inertia", {c.inertia}), value("maxUV", {c.maxUV[0], c.maxUV[1]})};
  const host::Image img = run(r);
  const bool none = c.applied[0] == 0 && c.applied[1] == 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const Rgba p = pixel(img, x, y);
      const float iu = (float(x) + 0.5f) / 4 * c.maxUV[0], iv = (float(y) + 0.5f) / 4 * c.maxUV[1];
      EXPECT_NEAR(p[2], iu, 1e-6f) << "fxUV0.x";
      EXPECT_NEAR(p[3], iv, 1e-6f) << "fxUV0.y";
      if (none) {
        EXPECT_EQ(p[0], p[2]) << "fxUV must equal i_uv exactly";
        EXPECT_EQ(p[1], p[3]) << "fxUV must equal i_uv exactly";
      } else {
        EXPECT_NEAR(p[0], iu - c.applied[0] * c.inertia * c.maxUV[0], 1e-6f) << "fxUV.x";
        EXPECT_NEAR(p[1], iv - c.applied[1] * c.inertia * c.maxUV[1], 1e-6f) << "fxUV.y";
      }
    }
}

// smoothstep(0.0015, 0.005, 0.003)
constexpr float kPartial = 0.39358601f;

INSTANTIATE_TEST_SUITE_P(
    Stages, WrapperInertiaGl,
    ::testing::Values(
        InertiaCase{"BelowTheDeadZone", true, {0.0006f, 0.0008f}, 1, {1, 1}, {0, 0}},
        InertiaCase{"FullAtFiveThousandths", true, {0.003f, 0.004f}, 1, {1, 1}, {0.003f, 0.004f}},
        InertiaCase{"PartialInTheRamp", true, {0.0018f, 0.0024f}, 1, {1, 1}, {0.0018f * kPartial, 0.0024f * kPartial}},
        InertiaCase{"LimitedToTwoHundredths", true, {0.03f, 0.04f}, 1, {1, 1}, {0.012f, 0.016f}},
        InertiaCase{"LimitScaledByInertia", true, {0.03f, 0.04f}, 2, {1, 1}, {0.012f, 0.016f}},
        InertiaCase{"InertiaZeroLeavesItExact", true, {0.03f, 0.04f}, 0, {1, 1}, {0, 0}},
        InertiaCase{"AnyDirection", true, {-0.006f, 0.008f}, 1, {1, 1}, {-0.006f, 0.008f}},
        InertiaCase{"PartOfTheInputTexture", true, {0.003f, 0.004f}, 1, {0.5f, 0.75f}, {0.003f, 0.004f}},
        InertiaCase{"StageSwitchedOff", false, {0.03f, 0.04f}, 1, {1, 1}, {0, 0}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ShaderLibraryGl, StudioStageRunsAboveItsThresholdWithScaledAmounts) {
  const host::Image field = texelsFrom(16, 16, [](int x, int y) {
    const float dx = float(x) - 6.5f, dy = float(y) - 8.5f;
    const float b = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 7.0f);
    return Rgba{b > 0.3f ? 1.0f : 0.0f, b, b, 0.3f + 0.02f * float(x)};
  });
  auto request = [&](bool stage, const std::string& effect) {
    probe::Request r;
    r.width = 16;
    r.height = 16;
    r.switches.make3D = stage;
    r.effect = effect;
    r.textures.push_back({"maskField", field, false});
    r.textures.push_back({"physField", host::Image::filled(2, 2, 0.2f, 0.1f, 0, 0), false});
    r.textures.push_back({"inputTexture", host::Image::filled(2, 2, 0.1f, 0.5f, 0.2f, 1), false});
    r.uniforms.push_back(value("fieldTexel", {1.0f / 16, 1.0f / 16}));
    return r;
  };
  const std::string fx = "vec4(0.42, 0.3, 0.12, 0.6)";
  for (float amount : {0.001f, 0.5f, 1.0f}) {
    probe::Request staged = request(true, "void main() { fragColor = " + fx + "; }\n");
    staged.uniforms.push_back(value("Studio_3D", {amount}));
    const host::Image got = run(staged);
    const std::string k = std::to_string(amount);
    const host::Image direct = run(request(false, "void main() { fragColor = make3DPM(" + fx + ", fxUV / maxUV, 0.9 * " +
                                                      k + ", 0.6 * " + k + ", 0.7 * " + k + "); }\n"));
    int changed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const Rgba g = pixel(got, x, y);
        if (amount <= 0.001f) {
          expectNear(g, {0.42f, 0.3f, 0.12f, 0.6f}, 0, "Studio_3D at its threshold");
        } else {
          expectNear(g, pixel(direct, x, y), 1e-6f, "Studio_3D " + k);
          if (std::fabs(g[0] - 0.42f) > 0.01f || std::fabs(g[3] - 0.6f) > 0.01f) ++changed;
        }
      }
    if (amount > 0.001f) {
      EXPECT_GT(changed, 0) << "the Studio 3D look should show at " << k;
    }
  }
  // Its highlights may put colour above alpha, but nothing it hands on is ever NaN.
  probe::Request broken = request(true, "void main() { fragColor = vec4(uintBitsToFloat(0x7FC00000u)); }\n");
  broken.uniforms.push_back(value("Studio_3D", {1.0f}));
  expectNear(pixel(run(broken), 7, 7), {0, 0, 0, 0}, 0, "a NaN colour through Studio 3D");
}

TEST_F(ShaderLibraryGl, StudioWithoutOutlineDrawsTheSameWhileTheWideBlurIsNearOne) {
  // Wide blur from 0.884 (the least the whole-frame mask leaves, fields::wideBlurNearOne) to 1,
  // with slopes in every channel and the crisp mask on both sides of the luma rule's 0.2.
  auto field = [](float lowest) {
    return texelsFrom(16, 16, [lowest](int x, int y) {
      const float b = lowest + (1.0f - lowest) * float((7 * x + 3 * y) % 16) / 15.0f;
      return Rgba{x < 8 ? 1.0f : 0.1f, 0.8f + 0.01f * float(y), b, 0.3f + 0.03f * float(x) + 0.02f * float(y)};
    });
  };
  auto request = [](const host::Image& f, const std::string& fx, float amount, bool outline) {
    const std::string k = std::to_string(amount);
    probe::Request r = fieldProbe(f, "return make3DPM(" + fx + ", uv, 0.9 * " + k + ", 0.6 * " + k + ", 0.7 * " + k + ");");
    if (!outline) r.defines = "#define FX_STUDIO_OUTLINE 0\n";
    r.textures.push_back({"physField", host::Image::filled(2, 2, 0.2f, -0.1f, 0, 0), false});
    r.textures.push_back({"inputTexture", host::Image::filled(2, 2, 0.1f, 0.5f, 0.2f, 1), false});
    r.uniforms.push_back(value("time", {3.0f}));
    return r;
  };
  for (const char* fx : {"vec4(0.0)", "vec4(0.1, 0.05, 0.02, 0.2)", "vec4(0.42, 0.3, 0.12, 0.6)", "vec4(0.9, 0.8, 0.7, 1.0)"})
    for (float amount : {0.5f, 1.0f}) {
      const host::Image near = field(0.884f);
      const host::Image with = run(request(near, fx, amount, true)), without = run(request(near, fx, amount, false));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          expectNear(pixel(without, x, y), pixel(with, x, y), 1e-6f,
                     std::string("without the outline, fx ") + fx + ", Studio 3D " + std::to_string(amount) +
                         " at " + std::to_string(x) + ", " + std::to_string(y));
    }
  // Where the wide blur crosses the tube's band the two differ: the switch does leave it out.
  const host::Image band = field(0.4f);
  const host::Image with = run(request(band, "vec4(0.0)", 1.0f, true)),
                    without = run(request(band, "vec4(0.0)", 1.0f, false));
  int differ = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) differ += pixel(with, x, y) != pixel(without, x, y) ? 1 : 0;
  EXPECT_GT(differ, 0) << "a wide blur through the band draws a tube only with the outline";
}

struct RevealCase {
  const char* name;
  bool stage;
  float mode, motion;
  std::array<float, 5> weight;  // share of the effect per pixel, trail 0, 0.02, 0.26, 0.5, 0.9
};

void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.name; }

class WrapperRevealGl : public ShaderLibraryGl, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(WrapperRevealGl, MixesTheInputBackWhereNothingMoves) {
  const RevealCase& c = GetParam();
  const Rgba input = {0.1f, 0.2f, 0.3f, 0.4f}, effect = {0.7f, 0.5f, 0.3f, 0.9f}, junk = {1, 0, 1, 1};
  // The picture fills the left half of a 10 x 1 input texture; the trail is read at the
  // texture coordinate, so texels 0 ... 4 belong to the five output pixels.
  probe::Request r;
  r.width = 5;
  r.switches.motionReveal = c.stage;
  r.effect = "void main() { fragColor = " + vec4Literal(effect) + "; }\n";
  r.textures.push_back({"inputTexture", texels(10, 1, {input, input, input, input, input, junk, junk, junk, junk, junk}), true});
  r.textures.push_back({"revealField",
                        texels(10, 1, {{0, 0, 0, 1}, {0.02f, 0, 0, 1}, {0.26f, 0, 0, 1}, {0.5f, 0, 0, 1}, {0.9f, 0, 0, 1},
                                       {0.3f, 0, 0, 1}, {0.3f, 0, 0, 1}, {0.3f, 0, 0, 1}, {0.3f, 0, 0, 1}, {0.3f, 0, 0, 1}}),
                        true});
  r.uniforms = {value("maxUV", {0.5f, 1.0f}), value("Motion_Mode", {c.mode}), value("Motion", {c.motion})};
  const host::Image img = run(r);
  for (int x = 0; x < 5; ++x) {
    const float w = c.weight[static_cast<std::size_t>(x)];
    Rgba want;
    for (std::size_t k = 0; k < 4; ++k) want[k] = input[k] + (effect[k] - input[k]) * w;
    expectNear(pixel(img, x), want, w == 0.0f ? 0.0f : 1e-6f, std::string(c.name) + ", pixel " + std::to_string(x));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WrapperRevealGl,
    ::testing::Values(RevealCase{"FullMotion", true, 1, 1, {0, 0, 0.5f, 1, 1}},
                      RevealCase{"HalfMotion", true, 1, 0.5f, {0.5f, 0.5f, 0.75f, 1, 1}},
                      RevealCase{"NoMotionMode", true, 0, 1, {1, 1, 1, 1, 1}},
                      RevealCase{"MotionAtItsThreshold", true, 1, 0.001f, {1, 1, 1, 1, 1}},
                      RevealCase{"StageSwitchedOff", false, 1, 1, {1, 1, 1, 1, 1}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ShaderLibraryGl, PreAndStateOutputsAreClampedToTheirRanges) {
  const std::string effect =
      "vec4 fxPre(vec2 uv) { return vec4(1e6, -1e6, uv.x, -3.0); }\n"
      "vec4 fxState(vec2 uv) { return vec4(1e6, -1e6, uv.x, -3.0); }\n"
      "void main() { fragColor = vec4(i_uv, 0.0, 1.0); }\n";
  struct Case {
    probe::Program program;
    const char* name;
    float low;
  };
  for (const Case& c : {Case{probe::Program::Pre, "pre", -65000.0f}, Case{probe::Program::State, "state", 0.0f}}) {
    probe::Request r;
    r.width = 2;
    r.program = c.program;
    r.effect = effect;
    r.uniforms.push_back(value("maxUV", {0.5f, 0.5f}));
    const host::Image img = run(r);
    expectNear(pixel(img, 1), {65000.0f, c.low, 0.75f, c.low == 0.0f ? 0.0f : -3.0f}, 1e-6f, c.name);
  }
}

}  // namespace
