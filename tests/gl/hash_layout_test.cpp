// The hashes that place the network's points and make the debris' random choices, read back
// from the driver and compared bit for bit with the same formulas in C++. They take fract of
// values around 10^4: a compiler that fused a multiply with an add, or reordered a sum, would
// move points and pick other spawns than another driver, or than the formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "debris/debris_frame.h"
#include "gl/glsl_probe.h"
#include "glsl_texts.h"
#include "reference/debris_reference.h"
#include "reference/nodeweave_reference.h"

namespace {

float fract(float x) { return x - std::floor(x); }

float hash11(float p) {
  float q = fract(0.1031f * p);
  q = q * (q + 33.33f);
  q = q * (q + q);
  return fract(q);
}

// The three components of hash32.
void hash32(float x, float y, float out[3]) {
  float q[3] = {fract(x * 0.1031f), fract(y * 0.1030f), fract(x * 0.0973f)};
  const float k = q[0] * (q[1] + 33.33f) + q[1] * (q[0] + 33.33f) + q[2] * (q[2] + 33.33f);
  for (float& c : q) c += k;
  out[0] = fract((q[0] + q[1]) * q[2]);
  out[1] = fract((q[0] + q[2]) * q[1]);
  out[2] = fract((q[1] + q[2]) * q[0]);
}

// Grid cells of a 1920 x 1080 output at the default cell size, with a margin below zero.
constexpr int kCellsX = 160, kCellsY = 90, kMargin = 2;

host::Image run(const probe::Request& r) {
  std::string error;
  const auto img = probe::run(r, &error);
  EXPECT_TRUE(img) << error;
  return img ? *img : host::Image::filled(r.width, r.height, 0, 0, 0, 0);
}

// Counts the channels that differ from the formula and reports the first few.
class BitCompare {
 public:
  void expect(float actual, float expected, const std::string& what) {
    if (actual == expected) return;
    if (++mismatches_ <= 5) ADD_FAILURE() << what << ": driver " << actual << ", formula " << expected;
  }
  int mismatches() const { return mismatches_; }

 private:
  int mismatches_ = 0;
};

TEST(HashLayoutGl, NetworkHashesEqualTheFormulaBitForBit) {
  probe::Request r;
  r.width = kCellsX;
  r.height = kCellsY;
  r.uniforms = {{"part", {0.0f}, true}};
  r.effect = probe::probeEffect(
      "vec2 id = vec2(px - ivec2(" + std::to_string(kMargin) + "));\n"
      "if (part == 0) return vec4(hash21(2.1 * id), hash22(1.3 * id), hash21(id));\n"
      "return vec4(hash22(id), hash11(id.x + 0.5 * id.y), 0.0);",
      "uniform int part;");
  const host::Image layout = run(r);
  r.uniforms[0].values = {1.0f};
  const host::Image more = run(r);
  r.uniforms[0].values = {0.0f};
  r.effect = probe::probeEffect("return vec4(hash32(vec2(px - ivec2(" + std::to_string(kMargin) + "))), 0.0);");
  const host::Image h32 = run(r);

  BitCompare compare;
  for (int y = 0; y < kCellsY; ++y)
    for (int x = 0; x < kCellsX; ++x) {
      const ref::Vec2 id{static_cast<float>(x - kMargin), static_cast<float>(y - kMargin)};
      const std::string at = " of cell (" + std::to_string(x - kMargin) + ", " + std::to_string(y - kMargin) + ")";
      const ref::Vec2 jitter = ref::hash22({1.3f * id.x, 1.3f * id.y});
      const ref::Vec2 feature = ref::hash22(id);
      float h3[3];
      hash32(id.x, id.y, h3);
      compare.expect(layout.at(x, y)[0], ref::hash21({2.1f * id.x, 2.1f * id.y}), "activity hash21(2.1 id)" + at);
      compare.expect(layout.at(x, y)[1], jitter.x, "jitter hash22(1.3 id).x" + at);
      compare.expect(layout.at(x, y)[2], jitter.y, "jitter hash22(1.3 id).y" + at);
      compare.expect(layout.at(x, y)[3], ref::hash21(id), "hash21(id)" + at);
      compare.expect(more.at(x, y)[0], feature.x, "feature point hash22(id).x" + at);
      compare.expect(more.at(x, y)[1], feature.y, "feature point hash22(id).y" + at);
      compare.expect(more.at(x, y)[2], hash11(id.x + 0.5f * id.y), "hash11" + at);
      for (int c = 0; c < 3; ++c) compare.expect(h32.at(x, y)[c], h3[c], "hash32[" + std::to_string(c) + "]" + at);
    }
  EXPECT_EQ(compare.mismatches(), 0) << "of " << kCellsX * kCellsY * 10 << " values";
}

// The debris programs' hash, as written in the program text (the simulation's and the
// composite's copies are the same function).
std::string debrisHashText(const char* program) {
  const std::string text = program;
  const std::size_t start = text.find("float h21(vec2 p)");
  const std::size_t end = text.find("\n}", start);
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  return start == std::string::npos || end == std::string::npos ? "" : text.substr(start, end + 2 - start);
}

TEST(HashLayoutGl, DebrisHashEqualsTheFormulaBitForBitForEveryPieceAndSeed) {
  const std::string h21 = debrisHashText(glsl::debris_simulation);
  ASSERT_FALSE(h21.empty());
  EXPECT_EQ(debrisHashText(glsl::debris_composite), h21);
  constexpr int kPieces = 96, kFrames = 128;
  // The seeds of frames spread over the cycle of the frame counter, one per row.
  probe::Texture seeds{"seedTex", host::Image::filled(1, kFrames, 0, 0, 0, 0), true};
  for (int f = 0; f < kFrames; ++f) seeds.image.at(0, f)[0] = debris::debrisSeed(static_cast<std::uint32_t>(f * 79));
  probe::Request r;
  r.width = kPieces;
  r.height = kFrames;
  r.textures = {seeds};
  r.effect = probe::probeEffect(
      "float i = float(px.x), seed = texelFetch(seedTex, ivec2(0, px.y), 0).r;\n"
      "return vec4(h21(vec2(i, seed)), h21(vec2(seed, i + 5.0)), h21(vec2(i, seed + 7.0)), h21(vec2(seed * 0.7, i)));",
      "uniform sampler2D seedTex;\n" + h21);
  const host::Image img = run(r);

  BitCompare compare;
  for (int f = 0; f < kFrames; ++f)
    for (int p = 0; p < kPieces; ++p) {
      const float i = static_cast<float>(p), seed = seeds.image.at(0, f)[0];
      const std::string at = " of piece " + std::to_string(p) + ", seed " + std::to_string(seed);
      compare.expect(img.at(p, f)[0], ref::debrisHash(i, seed), "h21(i, seed)" + at);
      compare.expect(img.at(p, f)[1], ref::debrisHash(seed, i + 5.0f), "h21(seed, i + 5)" + at);
      compare.expect(img.at(p, f)[2], ref::debrisHash(i, seed + 7.0f), "h21(i, seed + 7)" + at);
      compare.expect(img.at(p, f)[3], ref::debrisHash(seed * 0.7f, i), "h21(0.7 seed, i)" + at);
    }
  EXPECT_EQ(compare.mismatches(), 0) << "of " << kPieces * kFrames * 4 << " values";
}

}  // namespace
