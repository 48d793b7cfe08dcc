// The common shader library, the safe maths, the relief lighting and the wrapper stages on
// real GL: each function is evaluated by a probe effect assembled like any effect, drawn
// into an RGBA32F target and compared with values computed here from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gl/glsl_probe.h"

namespace {

using Rgba = std::array<float, 4>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Texels given row by row from the bottom.
host::Image texels(int w, int h, const std::vector<Rgba>& values) {
  host::Image img;
  img.width = w;
  img.height = h;
  for (const Rgba& v : values) img.rgba.insert(img.rgba.end(), v.begin(), v.end());
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4, 0.0f);
  return img;
}

template <typename F>
host::Image texelsFrom(int w, int h, F f) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba v = f(x, y);
      for (int c = 0; c < 4; ++c) img.at(x, y)[c] = v[static_cast<std::size_t>(c)];
    }
  return img;
}

probe::Uniform value(const std::string& name, std::vector<float> v) { return {name, std::move(v), false}; }

Rgba pixel(const host::Image& img, int x, int y = 0) {
  const float* p = img.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Per-channel comparison; tolerance 0 asks for the exact value.
void expectNear(const Rgba& actual, const Rgba& expected, float tolerance, const std::string& what) {
  for (std::size_t c = 0; c < 4; ++c) {
    if (tolerance == 0.0f) {
      EXPECT_EQ(actual[c], expected[c]) << what << ", channel " << c;
    } else {
      EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
    }
  }
}

class ShaderLibraryGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(probe::useProbeContext(&error)) << error;
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe::useProbeContext(&error)) << error;
  }

  static host::Image run(const probe::Request& r) {
    std::string error;
    std::optional<host::Image> img = probe::run(r, &error);
    if (!img) {
      ADD_FAILURE() << error;
      return host::Image::filled(r.width, r.height, kNaN, kNaN, kNaN, kNaN);
    }
    return *img;
  }
};

// ---------------------------------------------------------------------------- colour guards

TEST_F(ShaderLibraryGl, StraightColourIsBlackAtOrBelowTheAlphaGuard) {
  probe::Request r;
  r.width = 4;
  r.height = 2;
  r.effect = probe::probeEffect(
      "return px.y == 0 ? vec4(srcRGB(uv), 1.0) : vol3DPM(srcPM(uv), uv, 0.0);");
  r.textures.push_back({"inputTexture",
                        texels(4, 1, {{0.25f, 0.1f, 0.0f, 0.5f},
                                      {0.00004f, 0.00003f, 0.00002f, 0.00005f},
                                      {0.00008f, 0.00005f, 0.00002f, 0.0001f},
                                      {0.000055f, 0.0f, 0.0f, 0.00011f}}),
                        true});
  const host::Image img = run(r);
  expectNear(pixel(img, 0), {0.5f, 0.2f, 0.0f, 1.0f}, 1e-6f, "alpha 0.5");
  expectNear(pixel(img, 1), {0, 0, 0, 1}, 0, "alpha 0.00005");
  expectNear(pixel(img, 2), {0, 0, 0, 1}, 0, "alpha exactly at the guard");
  expectNear(pixel(img, 3), {0.5f, 0, 0, 1}, 1e-5f, "alpha just above the guard");
  // The premultiplied form drops the colour of pixels at or below the guard, keeps alpha.
  expectNear(pixel(img, 0, 1), {0.25f, 0.1f, 0.0f, 0.5f}, 1e-6f, "vol3DPM, alpha 0.5");
  expectNear(pixel(img, 1, 1), {0, 0, 0, 0.00005f}, 0, "vol3DPM, alpha 0.00005");
}

struct DataCase {
  const char* what;
  std::string expr;  // GLSL vec4 expression of `d`, this case's data texel, or statements with a return
  Rgba data;
  Rgba expected;
  float tolerance;
};

// Evaluates every case in its own pixel of one draw; arguments arrive through a float texture
// so that nothing is folded at compile time.
host::Image runDataCases(const std::vector<DataCase>& cases) {
  std::string body = "vec4 d = texelFetch(probeData, ivec2(px.x, 0), 0);\n";
  std::vector<Rgba> data;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const bool statements = cases[i].expr.find("return") != std::string::npos;
    body += "if (px.x == " + std::to_string(i) + ") { " + (statements ? "" : "return ") + cases[i].expr + "; }\n";
    data.push_back(cases[i].data);
  }
  body += "return vec4(-1.0);";
  probe::Request r;
  r.width = static_cast<int>(cases.size());
  r.effect = probe::probeEffect(body, "uniform sampler2D probeData;");
  r.textures.push_back({"probeData", texels(r.width, 1, data), true});
  std::string error;
  std::optional<host::Image> img = probe::run(r, &error);
  if (!img) {
    ADD_FAILURE() << error;
    return host::Image::filled(r.width, 1, kNaN, kNaN, kNaN, kNaN);
  }
  return *img;
}

void checkDataCases(const std::vector<DataCase>& cases) {
  const host::Image img = runDataCases(cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    expectNear(pixel(img, static_cast<int>(i)), cases[i].expected, cases[i].tolerance, cases[i].what);
  }
}

TEST_F(ShaderLibraryGl, CompositingGuardsAndOverlays) {
  const float na = 0.75f;  // 0.5 + 0.5 * (1 - 0.5)
  checkDataCases({
      {"safePM limits rgb to alpha", "safePM(d)", {0.8f, 0.2f, 0.1f, 0.5f}, {0.5f, 0.2f, 0.1f, 0.5f}, 0},
      {"safePM clamps", "safePM(d)", {1.5f, -0.2f, 0.3f, 2.0f}, {1, 0, 0.3f, 1}, 0},
      {"safePM keeps a valid colour", "safePM(d)", {0.3f, 0.1f, 0.2f, 0.3f}, {0.3f, 0.1f, 0.2f, 0.3f}, 0},
      {"safePM NaN", "safePM(d)", {kNaN, 0.2f, 0.2f, 1}, {0, 0, 0, 0}, 0},
      {"safePM NaN alpha", "safePM(d)", {0.2f, 0.2f, 0.2f, kNaN}, {0, 0, 0, 0}, 0},
      {"safePM +inf", "safePM(d)", {0.2f, kInf, 0, 1}, {0, 0, 0, 0}, 0},
      {"safePM -inf", "safePM(d)", {0, 0, 0, -kInf}, {0, 0, 0, 0}, 0},
      {"outPM", "outPM(d.rgb, d.a)", {1.5f, 0.5f, -1.0f, 0.5f}, {0.5f, 0.25f, 0, 0.5f}, 0},
      {"outPM clamps coverage", "outPM(d.rgb, d.a)", {0.5f, 0.5f, 0.5f, 3.0f}, {0.5f, 0.5f, 0.5f, 1}, 0},
      {"over", "over(d, vec4(0.2, 0.4, 0.6, 0.8))", {0.1f, 0.2f, 0.3f, 0.5f}, {0.2f, 0.4f, 0.6f, 0.9f}, 1e-6f},
      {"hudOver", "vec4 h = vec4(0.3, 0.0, 0.0, 0.5); vec3 c = d.rgb; float a = d.a; hudOver(c, a, h); return vec4(c, a)",
       {0.2f, 0.4f, 0.6f, 0.5f}, {0.35f / na, 0.1f / na, 0.15f / na, na}, 1e-6f},
      {"hudOver onto nothing keeps the colour", "vec3 c = d.rgb; float a = d.a; hudOver(c, a, vec4(0.0)); return vec4(c, a)",
       {0.2f, 0.4f, 0.6f, 0.0f}, {0.2f, 0.4f, 0.6f, 0.0f}, 0},
  });
}

// ---------------------------------------------------------------------------- safe maths

TEST_F(ShaderLibraryGl, GuardedBuiltInsGiveTheirStatedValues) {
  // Written with the built-in names: assembly renames them to the guarded overloads.
  const float ln30 = std::log(1e-30f);
  const float lb30 = std::log2(1e-30f);
  const float pi = 3.14159265f;
  checkDataCases({
      {"smoothstep equal edges, at the edge", "vec4(smoothstep(d.x, d.y, d.z))", {0.5f, 0.5f, 0.5f, 0}, {1, 1, 1, 1}, 0},
      {"smoothstep equal edges, below", "vec4(smoothstep(d.x, d.y, d.z))", {0.5f, 0.5f, 0.4f, 0}, {0, 0, 0, 0}, 0},
      {"smoothstep reversed edges", "vec4(smoothstep(d.x, d.y, d.z))", {1, 0, 0.25f, 0}, {0.84375f, 0.84375f, 0.84375f, 0.84375f}, 1e-6f},
      {"smoothstep scalar edges, vec4", "smoothstep(0.0, 1.0, d)", {-1, 0.5f, 2, 0.25f}, {0, 0.5f, 1, 0.15625f}, 1e-6f},
      {"smoothstep scalar edges, vec3", "vec4(smoothstep(d.x, d.y, vec3(0.25, 0.5, 0.75)), 0.0)", {1, 0, 0, 0},
       {0.84375f, 0.5f, 0.15625f, 0}, 1e-6f},
      {"smoothstep vec2 edges, one pair equal", "vec4(smoothstep(d.xy, d.zw, vec2(0.5)), 0.0, 0.0)", {0.5f, 0, 0.5f, 1},
       {1, 0.5f, 0, 0}, 1e-6f},
      {"smoothstep vec3 edges", "vec4(smoothstep(d.xyz, vec3(1.0), vec3(0.5)), 0.0)", {0, 0.5f, 1, 0}, {0.5f, 0, 0, 0}, 1e-6f},
      {"normalize zero vec3", "vec4(normalize(d.xyz), 0.0)", {0, 0, 0, 0}, {0, 0, 1, 0}, 0},
      {"normalize zero vec2", "vec4(normalize(d.xy), 0.0, 0.0)", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"normalize zero vec4", "normalize(d)", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"normalize vec2", "vec4(normalize(d.xy), 0.0, 0.0)", {3, 4, 0, 0}, {0.6f, 0.8f, 0, 0}, 1e-6f},
      {"normalize vec4", "normalize(d)", {0, 0, 0, 2}, {0, 0, 0, 1}, 1e-6f},
      {"pow(0, 0)", "vec4(pow(d.x, d.y))", {0, 0, 0, 0}, {1, 1, 1, 1}, 1e-6f},
      {"pow(-2, 2)", "vec4(pow(d.x, d.y))", {-2, 2, 0, 0}, {0, 0, 0, 0}, 1e-30f},
      {"pow vec4", "pow(d, vec4(2.0))", {-1, 0, 2, 3}, {0, 0, 4, 9}, 1e-5f},
      {"pow vec2 and vec3", "vec4(pow(d.xy, vec2(0.5)), pow(d.zzw, vec3(2.0)).xy)", {4, -4, 3, 0}, {2, 0, 9, 9}, 1e-5f},
      {"sqrt negative", "vec4(sqrt(d.x))", {-4, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"sqrt vectors", "vec4(sqrt(d.xy), sqrt(d.zww).x, sqrt(d).w)", {-1, 4, 9, 16}, {0, 2, 3, 4}, 1e-6f},
      {"inversesqrt stays the built-in", "vec4(inversesqrt(d.x))", {4, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f},
      {"atan(0, 0)", "vec4(atan(d.x, d.y))", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"atan(1, -1)", "vec4(atan(d.x, d.y))", {1, -1, 0, 0}, {0.75f * pi, 0.75f * pi, 0.75f * pi, 0.75f * pi}, 1e-5f},
      {"atan of a ratio", "vec4(atan(d.x))", {1, 0, 0, 0}, {0.25f * pi, 0.25f * pi, 0.25f * pi, 0.25f * pi}, 1e-5f},
      {"log and log2 of 0 and -1", "vec4(log(d.x), log2(d.x), log(d.y), log2(d.y))", {0, -1, 0, 0},
       {ln30, lb30, ln30, lb30}, 1e-3f},
      {"log vec3", "vec4(log(d.xyz), 0.0)", {0, 1, 2.718281828f, 0}, {ln30, 0, 1, 0}, 1e-3f},
      {"log2 vec3", "vec4(log2(d.xyz), 0.0)", {0, 1, 8, 0}, {lb30, 0, 3, 0}, 1e-3f},
  });
  EXPECT_NEAR(ln30, -69.0776f, 1e-3f);
  EXPECT_NEAR(lb30, -99.6578f, 1e-3f);
}

// ---------------------------------------------------------------------------- hashing, noise

float fractf(float x) { return x - std::floor(x); }

float hash11Ref(float p) {
  float q = fractf(0.1031f * p);
  q = q * (q + 33.33f);
  q = q * (q + q);
  return fractf(q);
}

// The shared core of the vec2 hashes: q = fract(p.xyx * k), plus the scalar of `pairs`.
std::array<float, 3> hashCore(float x, float y, const std::array<float, 3>& k, bool swapped) {
  std::array<float, 3> q = {fractf(x * k[0]), fractf(y * k[1]), fractf(x * k[2])};
  const float s = swapped ? q[0] * (q[1] + 33.33f) + q[1] * (q[0] + 33.33f) + q[2] * (q[2] + 33.33f)
                          : q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
  for (float& v : q) v += s;
  return q;
}

// A last-place difference in an intermediate moves a hash by up to about 0.01, and across a
// wrap of fract by almost 1: compare on the circle.
void expectHashNear(float actual, float expected, const std::string& what) {
  const float d = std::fabs(actual - expected);
  EXPECT_LT(std::fmin(d, 1.0f - d), 0.02f) << what << ": " << actual << " vs " << expected;
  EXPECT_GE(actual, 0.0f) << what;
  EXPECT_LT(actual, 1.0f) << what;
}

TEST_F(ShaderLibraryGl, HashesFollowTheirFormulasAndVanishAtTheOrigin) {
  const std::vector<std::array<float, 2>> points = {{0, 0}, {1, 0}, {0, 1}, {3, 5}, {-7, 2}, {12.5f, -3.25f}, {41, 97}};
  probe::Request r;
  r.width = static_cast<int>(points.size());
  r.height = 3;
  std::string table = "const vec2 pts[" + std::to_string(points.size()) + "] = vec2[](";
  for (std::size_t i = 0; i < points.size(); ++i) {
    table += (i ? ", vec2(" : "vec2(") + std::to_string(points[i][0]) + ", " + std::to_string(points[i][1]) + ")";
  }
  table += ");";
  r.effect = probe::probeEffect(
      "vec2 p = pts[px.x];\n"
      "if (px.y == 0) return vec4(hash21(p), hash22(p), hash11(p.x));\n"
      "if (px.y == 1) return vec4(hash32(p), 0.0);\n"
      "return vec4(vnoise(p), vnoise(p + vec2(0.5, 0.0)), fbm2(p), 0.0);",
      table);
  const host::Image img = run(r);

  EXPECT_EQ(pixel(img, 0, 0)[0], 0.0f) << "hash21(0, 0)";
  EXPECT_EQ(pixel(img, 0, 0)[1], 0.0f) << "hash22(0, 0).x";
  EXPECT_EQ(pixel(img, 0, 0)[2], 0.0f) << "hash22(0, 0).y";
  const std::array<float, 3> k3 = {0.1031f, 0.1030f, 0.0973f};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float x = points[i][0], y = points[i][1];
    const int px = static_cast<int>(i);
    const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    const auto q1 = hashCore(x, y, {0.1031f, 0.1031f, 0.1031f}, false);
    const auto q2 = hashCore(x, y, k3, false);
    const auto q3 = hashCore(x, y, k3, true);
    expectHashNear(pixel(img, px, 0)[0], fractf((q1[0] + q1[1]) * q1[2]), "hash21" + at);
    expectHashNear(pixel(img, px, 0)[1], fractf((q2[0] + q2[1]) * q2[2]), "hash22.x" + at);
    expectHashNear(pixel(img, px, 0)[2], fractf((q2[0] + q2[2]) * q2[1]), "hash22.y" + at);
    expectHashNear(pixel(img, px, 0)[3], hash11Ref(x), "hash11" + at);
    expectHashNear(pixel(img, px, 1)[0], fractf((q3[0] + q3[1]) * q3[2]), "hash32.x" + at);
    expectHashNear(pixel(img, px, 1)[1], fractf((q3[0] + q3[2]) * q3[1]), "hash32.y" + at);
    expectHashNear(pixel(img, px, 1)[2], fractf((q3[1] + q3[2]) * q3[0]), "hash32.z" + at);
    // Value noise takes the corner hash at whole positions and blends along x between them.
    const bool whole = x == std::floor(x) && y == std::floor(y);
    if (whole) {
      EXPECT_NEAR(pixel(img, px, 2)[0], pixel(img, px, 0)[0], 1e-6f) << "vnoise" << at;
      const auto qn = hashCore(x + 1, y, {0.1031f, 0.1031f, 0.1031f}, false);
      const float mid = 0.5f * (fractf((q1[0] + q1[1]) * q1[2]) + fractf((qn[0] + qn[1]) * qn[2]));
      EXPECT_NEAR(pixel(img, px, 2)[1], mid, 0.02f) << "vnoise half-way along x" << at;
    }
  }
}

TEST_F(ShaderLibraryGl, FractalNoiseStaysWithinZeroToOne) {
  probe::Request r;
  r.width = 96;
  r.height = 96;
  r.effect = probe::probeEffect(
      "vec2 p = (uv - 0.5) * 150.0;\n"
      "return vec4(fbm2(p), fbm3(vec3(p * 0.3, 1.7)), snoise(vec3(p * 0.2, -3.1)), 0.0);");
  const host::Image img = run(r);
  float lo = 1, hi = 0, slo = 1, shi = -1;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const Rgba v = pixel(img, x, y);
      lo = std::fmin(lo, v[0]);
      hi = std::fmax(hi, v[0]);
      slo = std::fmin(slo, v[2]);
      shi = std::fmax(shi, v[2]);
      ASSERT_TRUE(std::isfinite(v[1])) << "fbm3 at " << x << ", " << y;
    }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(hi, 1.0f);
  EXPECT_GT(hi - lo, 0.4f) << "fbm2 should span much of its range";
  // Simplex noise reaches about -1 ... 1.
  EXPECT_GE(slo, -1.05f);
  EXPECT_LE(shi, 1.05f);
  EXPECT_GT(shi - slo, 1.0f);
}

// ---------------------------------------------------------------------------- small helpers

TEST_F(ShaderLibraryGl, GradientsColoursAndCoordinates) {
  const Rgba a = {0.1f, 0.2f, 0.3f, 0}, b = {0.9f, 0.5f, 0.1f, 0}, c = {0.4f, 1.0f, 0.6f, 0}, d = {0.0f, 0.3f, 0.8f, 0};
  const std::string g = "vec4(grad4(d.x, vec3(0.1, 0.2, 0.3), vec3(0.9, 0.5, 0.1), vec3(0.4, 1.0, 0.6), vec3(0.0, 0.3, 0.8)), 0.0)";
  auto mixv = [](const Rgba& p, const Rgba& q, float t) {
    return Rgba{p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t, 0};
  };
  checkDataCases({
      {"grad4 at 0", g, {0, 0, 0, 0}, a, 1e-6f},
      {"grad4 at 1/3", g, {1.0f / 3.0f, 0, 0, 0}, b, 1e-6f},
      {"grad4 at 2/3", g, {2.0f / 3.0f, 0, 0, 0}, c, 1e-6f},
      {"grad4 at 1", g, {1, 0, 0, 0}, d, 1e-6f},
      {"grad4 below 0", g, {-2, 0, 0, 0}, a, 1e-6f},
      {"grad4 above 1", g, {5, 0, 0, 0}, d, 1e-6f},
      {"grad4 at 1/6", g, {1.0f / 6.0f, 0, 0, 0}, mixv(a, b, 0.5f), 1e-6f},
      {"grad4 at 5/6", g, {5.0f / 6.0f, 0, 0, 0}, mixv(c, d, 0.5f), 1e-6f},
      {"hex 0xFF8000", "vec4(hex(0xFF8000), 0.0)", {0, 0, 0, 0}, {1, 128.0f / 255.0f, 0, 0}, 1e-6f},
      {"hex 0x123456", "vec4(hex(0x123456), 0.0)", {0, 0, 0, 0}, {18.0f / 255.0f, 52.0f / 255.0f, 86.0f / 255.0f, 0}, 1e-6f},
      {"rot2 turns counter-clockwise", "vec4(rot2(d.x) * vec2(1.0, 0.0), rot2(d.x) * vec2(0.0, 1.0))",
       {1.5707963f, 0, 0, 0}, {0, 1, -1, 0}, 1e-6f},
      {"luma", "vec4(luma(d.rgb))", {1, 0.5f, 0.25f, 0}, {0.621f, 0.621f, 0.621f, 0.621f}, 1e-6f},
  });
}

TEST_F(ShaderLibraryGl, PictureSpaceFollowsTheOutputSize) {
  struct Size {
    float w, h, aspect, px;
  };
  for (const Size& s : {Size{1920, 1080, 1920.0f / 1080.0f, 1.0f / 1080.0f}, Size{640, 0, 640, 1}}) {
    probe::Request r;
    r.effect = probe::probeEffect("return vec4(ASPECT(), PX(), toP(vec2(0.5, 0.25)).x, toUV(toP(vec2(0.3, 0.7))).x);");
    r.uniforms.push_back(value("resolution", {s.w, s.h}));
    const host::Image img = run(r);
    expectNear(pixel(img, 0), {s.aspect, s.px, 0.5f * s.aspect, 0.3f}, 1e-5f,
               "resolution " + std::to_string(s.w) + " x " + std::to_string(s.h));
  }
}

// ---------------------------------------------------------------------------- memory access

TEST_F(ShaderLibraryGl, CellReadsAreUnfilteredAndClampedToTheLastTexel) {
  // Texel (x, y) holds (x, y, 10 + x + 4 y, 1); linear filtering would blend neighbours.
  const host::Image cells = texelsFrom(4, 3, [](int x, int y) {
    return Rgba{float(x), float(y), 10.0f + float(x + 4 * y), 1};
  });
  const std::vector<std::array<float, 2>> at = {{1, 1}, {0, 0}, {0.99f, 0.5f}, {0.25f, 0.34f}, {-0.5f, 2}, {0.6f, 0.1f}};
  const std::vector<std::array<float, 2>> want = {{3, 2}, {0, 0}, {3, 1}, {1, 1}, {0, 2}, {2, 0}};
  std::string table = "const vec2 pts[6] = vec2[](";
  for (std::size_t i = 0; i < at.size(); ++i) {
    table += (i ? ", vec2(" : "vec2(") + std::to_string(at[i][0]) + ", " + std::to_string(at[i][1]) + ")";
  }
  table += ");";
  probe::Request r;
  r.width = static_cast<int>(at.size());
  r.height = 2;
  r.effect = probe::probeEffect("return px.y == 0 ? stateCell(pts[px.x]) : preCell(pts[px.x]);", table);
  r.textures.push_back({"stateTex", cells, false});
  r.textures.push_back({"preTex", cells, false});
  const host::Image img = run(r);
  for (int row = 0; row < 2; ++row)
    for (std::size_t i = 0; i < at.size(); ++i) {
      const float x = want[i][0], y = want[i][1];
      expectNear(pixel(img, static_cast<int>(i), row), {x, y, 10 + x + 4 * y, 1}, 0,
                 std::string(row ? "preCell" : "stateCell") + " at (" + std::to_string(at[i][0]) + ", " +
                     std::to_string(at[i][1]) + ")");
    }
}

TEST_F(ShaderLibraryGl, EchoIndexBeyondTwoReadsTheOldestFrame) {
  probe::Request r;
  const std::vector<int> indices = {0, 1, 2, 3, 7, -1};
  r.width = static_cast<int>(indices.size());
  r.effect = probe::probeEffect(
      "const int idx[6] = int[](0, 1, 2, 3, 7, -1);\nreturn echoAt(idx[px.x], uv);");
  for (int i = 0; i < 4; ++i) {
    r.textures.push_back({"echoTex" + std::to_string(i), host::Image::filled(2, 2, 0.1f * float(i + 1), 0, 0, 1), false});
  }
  const host::Image img = run(r);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const int expected = indices[i] >= 0 && indices[i] <= 2 ? indices[i] : 3;
    EXPECT_FLOAT_EQ(pixel(img, static_cast<int>(i))[0], 0.1f * float(expected + 1)) << "echoAt(" << indices[i] << ")";
  }
}

// ---------------------------------------------------------------------------- subject mask

TEST_F(ShaderLibraryGl, MaskAtHonoursScopeAndMaskSource) {
  const host::Image input = texels(5, 1,
                                   {{0, 0, 0, 0},
                                    {0.16f, 0.16f, 0.16f, 1},
                                    {0.08f, 0.08f, 0.08f, 1},
                                    {0.12f, 0.12f, 0.12f, 1},
                                    {0.06f, 0.06f, 0.06f, 0.3f}});  // straight grey 0.2
  struct Mode {
    const char* name;
    float scope, source, key;
    Rgba first4;
    float last;
  };
  // With a key near black the transparent pixel would pass on its (black) luma alone.
  for (const Mode& m : {Mode{"Full Frame", 0, 1, 0.12f, {1, 1, 1, 1}, 1}, Mode{"Luma Key", 1, 1, 0.12f, {0, 1, 0, 0.5f}, 1},
                        Mode{"Luma Key near black", 1, 1, 0.02f, {0, 1, 1, 1}, 1},
                        Mode{"Alpha", 1, 0, 0.12f, {0, 1, 1, 1}, 0.3f}}) {
    probe::Request r;
    r.width = 5;
    r.effect = probe::probeEffect("return vec4(maskAt(uv));");
    r.textures.push_back({"inputTexture", input, true});
    r.uniforms = {value("Scope", {m.scope}), value("Mask_Source", {m.source}), value("Luma_Key", {m.key})};
    const host::Image img = run(r);
    for (int x = 0; x < 4; ++x) {
      EXPECT_NEAR(pixel(img, x)[0], m.first4[static_cast<std::size_t>(x)], 1e-4f) << m.name << ", pixel " << x;
    }
    EXPECT_NEAR(pixel(img, 4)[0], m.last, 1e-6f) << m.name << ", half-transparent pixel";
  }
}

// ---------------------------------------------------------------------------- relief lighting

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 norm(V3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }
double clamp01(double v) { return std::fmin(std::fmax(v, 0.0), 1.0); }
double smooth(double a, double b, double x) {
  const double t = clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
V3 mixv(V3 a, V3 b, double t) { return a + (b + a * -1.0) * t; }

// The field at a texel and its four neighbours two texels away.
struct Taps {
  Rgba F, x1, x0, y1, y0;
};
Taps tapsAt(const host::Image& f, int x, int y) {
  return {pixel(f, x, y), pixel(f, x + 2, y), pixel(f, x - 2, y), pixel(f, x, y + 2), pixel(f, x, y - 2)};
}

struct Grads {
  double bx, by, lx, ly, mx, my;
};
Grads gradients(const Taps& t) {
  Grads g{};
  g.bx = 0.65 * (t.x1[2] - t.x0[2]) + 0.35 * (t.x1[1] - t.x0[1]);
  g.by = 0.65 * (t.y1[2] - t.y0[2]) + 0.35 * (t.y1[1] - t.y0[1]);
  if (t.F[0] >= 0.2f) {
    g.lx = t.x1[3] - t.x0[3];
    g.ly = t.y1[3] - t.y0[3];
  }
  g.mx = t.x1[0] - t.x0[0];
  g.my = t.y1[0] - t.y0[0];
  return g;
}

V3 vol3DRef(V3 col, const Taps& t, double amt) {
  if (amt <= 0.001) return col;
  const Grads g = gradients(t);
  const V3 N = norm({-(7.0 * g.bx + 1.2 * g.mx + 1.8 * g.lx), -(7.0 * g.by + 1.2 * g.my + 1.8 * g.ly), 1.0});
  const V3 Ld = norm({-0.45, 0.55, 0.7});
  const V3 H = norm(Ld + V3{0, 0, 1});
  const double dif = (0.3 + clamp01(dot(N, Ld))) / (0.3 + Ld.z);
  const double rim = std::pow(1.0 - clamp01(N.z), 1.6);
  const double spc = std::fmax(std::pow(clamp01(dot(N, H)), 40.0) - std::pow(H.z, 40.0), 0.0);
  const double b = t.F[2];
  const double ao = 1.0 - b >= 0.02 ? 0.55 + 0.45 * smooth(0.0, 0.6, b) : 1.0;
  const V3 lit = col * (dif * ao) + (col * 0.6 + V3{0.4, 0.4, 0.4}) * (rim * 0.7) + V3{1, 1, 1} * (spc * 0.55);
  return mixv(col, lit, amt * smooth(0.02, 0.25, t.F[0] + 0.5 * t.F[1]));
}

// A 16 x 16 field drawn at 16 x 16, so every neighbour read lands on a texel centre.
probe::Request fieldProbe(const host::Image& field, const std::string& body) {
  probe::Request r;
  r.width = field.width;
  r.height = field.height;
  r.effect = probe::probeEffect(body);
  r.textures.push_back({"maskField", field, false});
  r.uniforms.push_back(value("fieldTexel", {1.0f / float(field.width), 1.0f / float(field.height)}));
  return r;
}

const V3 kCol = {0.3, 0.6, 0.9};

TEST_F(ShaderLibraryGl, ReliefLeavesFlatWholeBodiesAndEmptyBackgroundsUnchanged) {
  struct Case {
    const char* what;
    Rgba field;
    float amt;
    float tolerance;
  };
  // A flat normal gives diffuse 1, no rim, no specular; inside the whole body there is no
  // occlusion, and at 0.98 both sides of the occlusion rule agree.
  for (const Case& c : {Case{"wide mask above 0.98", {1, 1, 0.99f, 0.4f}, 1.0f, 0},
                        Case{"wide mask at 0.98", {1, 1, 0.98f, 0.4f}, 1.0f, 1e-6f},
                        Case{"wide mask at 0.97", {1, 1, 0.97f, 0.4f}, 1.0f, 1e-6f},
                        Case{"amount at the threshold", {1, 1, 0.3f, 0.4f}, 0.001f, 0}}) {
    probe::Request r = fieldProbe(host::Image::filled(16, 16, c.field[0], c.field[1], c.field[2], c.field[3]),
                                  "return vec4(vol3D(vec3(0.3, 0.6, 0.9), uv, " + std::to_string(c.amt) + "), 1.0);");
    const host::Image img = run(r);
    expectNear(pixel(img, 7, 7), {0.3f, 0.6f, 0.9f, 1}, c.tolerance, c.what);
  }
  // Outside the subject (crisp and soft mask 0) a sloped wide mask and luma change nothing.
  const host::Image outside = texelsFrom(16, 16, [](int x, int y) {
    return Rgba{0, 0, 0.05f * float(x), 0.03f * float(y)};
  });
  const host::Image img = run(fieldProbe(outside, "return vec4(vol3D(vec3(0.3, 0.6, 0.9), uv, 1.0), 1.0);"));
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) expectNear(pixel(img, x, y), {0.3f, 0.6f, 0.9f, 1}, 0, "outside the subject");
}

TEST_F(ShaderLibraryGl, ReliefMatchesItsFormulaOnSlopesAndInTheOcclusionZone) {
  // Channels linear in the texel index: filtered reads at texel centres are exact.
  const host::Image field = texelsFrom(16, 16, [](int x, int y) {
    return Rgba{0.15f + 0.04f * float(x), 0.2f + 0.03f * float(y), 0.1f + 0.05f * float(x) - 0.01f * float(y),
                0.2f + 0.02f * float(x) + 0.03f * float(y)};
  });
  for (float amt : {0.6f, 1.0f}) {
    const host::Image img =
        run(fieldProbe(field, "return vec4(vol3D(vec3(0.3, 0.6, 0.9), uv, " + std::to_string(amt) + "), 1.0);"));
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) {
        const V3 e = vol3DRef(kCol, tapsAt(field, x, y), amt);
        expectNear(pixel(img, x, y), {float(e.x), float(e.y), float(e.z), 1}, 2e-5f,
                   "vol3D at texel " + std::to_string(x) + ", " + std::to_string(y));
      }
  }
}

struct Make3DInputs {
  Rgba fx;
  double relief;
  V3 bodyVel;
};

// Steps 1 to 12 of the Studio 3D look: the relief layer alone (no tube, no shadow).
Rgba reliefLayerRef(const Make3DInputs& in, const Taps& t) {
  const Grads g = gradients(t);
  const V3 N = norm({-(7.5 * g.bx + 2.2 * g.lx) * in.relief, -(7.5 * g.by + 2.2 * g.ly) * in.relief, 1.0});
  const double a = in.fx[3];
  const V3 c = a > 0.0001 ? V3{in.fx[0] / a, in.fx[1] / a, in.fx[2] / a} : V3{0, 0, 0};
  const double cm = std::fmax(c.x, std::fmax(c.y, c.z));
  const V3 hueC = cm > 0.001 ? c * (1.0 / cm) : V3{1, 1, 1};
  const V3 bv = in.bodyVel * 1.6;
  const V3 Lk = norm({-0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62});
  const V3 Lr = norm({0.75, 0.25, -0.35});
  const V3 Lf = norm({0.5, -0.3, 0.8});
  const double dk = std::fmax(dot(N, Lk), 0.0), df = std::fmax(dot(N, Lf), 0.0);
  const double wrapR = clamp01((dot(N, Lr) + 0.55) / 1.55);
  const double fres = std::pow(1.0 - std::fmax(N.z, 0.0), 2.5);
  const V3 Hk = norm(Lk + V3{0, 0, 1});
  const double nh = std::fmax(dot(N, Hk), 0.0);
  const double coat = std::pow(nh, 110.0), broad = std::pow(nh, 14.0);
  const double ao = 0.55 + 0.45 * smooth(0.45, 0.92, t.F[2]);
  V3 lit = c * (V3{1.0, 0.96, 0.9} * dk + V3{0.75, 0.85, 1.0} * (0.28 * df) + V3{0.4, 0.4, 0.4}) * ao +
           V3{1.0, 0.97, 0.92} * (0.95 * coat + 0.18 * broad) + mixv({0.65, 0.8, 1.0}, hueC, 0.65) * (fres * wrapR * 0.9);
  lit = {1 - std::exp(-1.7 * lit.x), 1 - std::exp(-1.7 * lit.y), 1 - std::exp(-1.7 * lit.z)};
  const double grey = 0.299 * lit.x + 0.587 * lit.y + 0.114 * lit.z;
  lit = mixv({grey, grey, grey}, lit, 1.18);
  const V3 r = mixv(c, lit, clamp01(1.1 * in.relief)) * a;
  return {float(r.x), float(r.y), float(r.z), float(a)};
}

std::string vec4Literal(const Rgba& v) {
  return "vec4(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
         std::to_string(v[3]) + ")";
}

TEST_F(ShaderLibraryGl, StudioReliefLayerMatchesItsFormulaAndSwingsWithTheBody) {
  const host::Image field = texelsFrom(16, 16, [](int x, int y) {
    return Rgba{0.3f + 0.04f * float(x), 0.2f + 0.03f * float(y), 0.2f + 0.04f * float(x) + 0.01f * float(y),
                0.2f + 0.02f * float(x) + 0.03f * float(y)};
  });
  const Rgba fx = {0.3f, 0.2f, 0.1f, 0.6f};
  for (const Make3DInputs& in : {Make3DInputs{fx, 1.0, {0, 0, 0}}, Make3DInputs{fx, 1.0, {0.25, -0.4, 0}},
                                 Make3DInputs{fx, 0.5, {0.25, -0.4, 0}}}) {
    probe::Request r = fieldProbe(field, "return make3DPM(" + vec4Literal(in.fx) + ", uv, " +
                                             std::to_string(in.relief) + ", 0.0, 0.0);");
    r.textures.push_back({"physField", host::Image::filled(2, 2, float(in.bodyVel.x), float(in.bodyVel.y), 0, 0), false});
    const host::Image img = run(r);
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) {
        expectNear(pixel(img, x, y), reliefLayerRef(in, tapsAt(field, x, y)), 1e-4f,
                   "make3DPM relief " + std::to_string(in.relief) + ", velocity " + std::to_string(in.bodyVel.x) +
                       " at texel " + std::to_string(x) + ", " + std::to_string(y));
      }
  }
}

// What the relief slopes pass makes of a field (fields/relief_slopes.glsl): per texel, the
// differences over +-2 texels with the edge texel repeated, body height then picture luma.
host::Image reliefSlopesOf(const host::Image& field) {
  auto at = [&](int x, int y) {
    return field.at(std::clamp(x, 0, field.width - 1), std::clamp(y, 0, field.height - 1));
  };
  return texelsFrom(field.width, field.height, [&](int x, int y) {
    const float *x1 = at(x + 2, y), *x0 = at(x - 2, y), *y1 = at(x, y + 2), *y0 = at(x, y - 2);
    return Rgba{0.65f * (x1[2] - x0[2]) + 0.35f * (x1[1] - x0[1]), 0.65f * (y1[2] - y0[2]) + 0.35f * (y1[1] - y0[1]),
                x1[3] - x0[3], y1[3] - y0[3]};
  });
}

TEST_F(ShaderLibraryGl, StudioReliefFromTheSlopesPassMatchesItsFormula) {
  // The variants drawn on frames whose slopes pass ran read the body and luma slopes from it:
  // the same relief as the four field reads give, up to rounding. The field has slopes in
  // every channel and the crisp mask on both sides of the luma rule's 0.2.
  const host::Image field = texelsFrom(16, 16, [](int x, int y) {
    return Rgba{x < 8 ? 0.6f : 0.1f, 0.2f + 0.03f * float(y) + 0.01f * float(x), 0.2f + 0.04f * float(x) + 0.01f * float(y),
                0.2f + 0.02f * float(x) + 0.03f * float(y)};
  });
  const Rgba fx = {0.3f, 0.2f, 0.1f, 0.6f};
  for (const Make3DInputs& in : {Make3DInputs{fx, 1.0, {0, 0, 0}}, Make3DInputs{fx, 0.5, {0.25, -0.4, 0}}}) {
    probe::Request r = fieldProbe(field, "return make3DPM(" + vec4Literal(in.fx) + ", uv, " +
                                             std::to_string(in.relief) + ", 0.0, 0.0);");
    r.defines = "#define FX_RELIEF_SLOPES 1\n";
    r.textures.push_back({"reliefSlopes", reliefSlopesOf(field), false});
    r.textures.push_back({"physField", host::Image::filled(2, 2, float(in.bodyVel.x), float(in.bodyVel.y), 0, 0), false});
    const host::Image img = run(r);
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) {
        expectNear(pixel(img, x, y), reliefLayerRef(in, tapsAt(field, x, y)), 1e-4f,
                   "make3DPM from the slopes, relief " + std::to_string(in.relief) + " at texel " + std::to_string(x) +
                       ", " + std::to_string(y));
      }
  }
}

TEST_F(ShaderLibraryGl, StudioLookWithZeroAmountsReturnsTheEffect) {
  // A figure in the upper left with a sloped wide mask: with zero amounts nothing may show.
  const host::Image field = texelsFrom(16, 16, [](int x, int y) {
    const float b = x < 8 && y >= 8 ? 1.0f : 0.06f * float(x);
    return Rgba{b, b, b, 0.5f + 0.02f * float(y)};
  });
  for (const Rgba& fx : {Rgba{0.3f, 0.2f, 0.1f, 0.6f}, Rgba{0.9f, 0.8f, 0.7f, 1.0f}, Rgba{0.0001f, 0.0f, 0.0002f, 0.0003f}}) {
    probe::Request r = fieldProbe(field, "return make3DPM(" + vec4Literal(fx) + ", uv, 0.0, 0.0, 0.0);");
    r.textures.push_back({"physField", host::Image::filled(2, 2, 0.3f, -0.2f, 0, 0), false});
    r.textures.push_back({"inputTexture", host::Image::filled(2, 2, 0.2f, 0.4f, 0.6f, 1), false});
    const host::Image img = run(r);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const Rgba got = pixel(img, x, y);
        for (std::size_t c = 0; c < 4; ++c) ASSERT_NEAR(got[c], fx[c], 1e-6f) << "pixel " << x << ", " << y;
      }
  }
}

TEST_F(ShaderLibraryGl, StudioShadowFallsRightAndDownAndNeverPassesNineTenths) {
  // 32 x 32 field with the wide mask 1 on the block x 8 ... 15, y 16 ... 23, read unfiltered so
  // the expected shadow follows from the block alone.
  const int n = 32;
  auto block = [](int x, int y) { return x >= 8 && x < 16 && y >= 16 && y < 24; };
  auto inside = [&](double u, double v) {
    const int x = std::min(n - 1, std::max(0, int(std::floor(u * n))));
    const int y = std::min(n - 1, std::max(0, int(std::floor(v * n))));
    return block(x, y) ? 1.0 : 0.0;
  };
  const host::Image field = texelsFrom(n, n, [&](int x, int y) {
    const float b = block(x, y) ? 1.0f : 0.0f;
    return Rgba{b, b, b, 0.5f};
  });
  struct Case {
    Rgba fx;
    double shadow;
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, 1.0}, Case{{0, 0, 0, 0}, 0.5}, Case{{0, 0, 0, 0}, 3.0},
                        Case{{0.25f, 0.25f, 0.25f, 0.5f}, 1.0}}) {
    probe::Request r;
    r.width = n;
    r.height = n;
    r.effect = probe::probeEffect("return make3DPM(" + vec4Literal(c.fx) + ", uv, 0.0, 0.0, " +
                                  std::to_string(c.shadow) + ");");
    r.textures.push_back({"maskField", field, true});
    r.uniforms.push_back(value("fieldTexel", {1.0f / n, 1.0f / n}));
    const host::Image img = run(r);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double u = (x + 0.5) / n, v = (y + 0.5) / n;
        const double sh = 0.55 * smooth(0.05, 0.55, inside(u - 0.02, v + 0.032)) +
                          0.35 * smooth(0.3, 0.6, inside(u - 0.004, v + 0.006));
        const double ra = c.fx[3];
        const double as = std::fmin(std::fmax(sh * c.shadow, 0.0), 0.9) * (1.0 - ra);
        const Rgba want = {c.fx[0], c.fx[1], c.fx[2], float(ra + as * (1.0 - ra))};
        expectNear(pixel(img, x, y), want, 1e-6f,
                   "shadow " + std::to_string(c.shadow) + " at " + std::to_string(x) + ", " + std::to_string(y));
      }
    if (c.fx[3] == 0 && c.shadow == 1.0) {
      // The drop shadow shows just right of and just below the block, never left or above.
      EXPECT_NEAR(pixel(img, 16, 20)[3], 0.55f, 1e-6f) << "right of the block";
      EXPECT_NEAR(pixel(img, 12, 15)[3], 0.55f, 1e-6f) << "below the block";
      EXPECT_EQ(pixel(img, 7, 20)[3], 0.0f) << "left of the block";
      EXPECT_EQ(pixel(img, 12, 24)[3], 0.0f) << "above the block";
      EXPECT_NEAR(pixel(img, 12, 20)[3], 0.9f, 1e-6f) << "under the block";
    }
  }
}

TEST_F(ShaderLibraryGl, OutlineTubeVanishesAtZeroWidthAndFollowsItsProfile) {
  const V3 Ld = norm({-0.4, 0.6, 0.7});
  const double gloss = 0.5;
  const double df = Ld.z;
  const double sp = std::pow(Ld.z, 20.0 + 60.0 * gloss);
  const V3 c0 = {0.1, 0.2, 0.3}, c1 = {0.8, 0.6, 0.4}, hi = {1.0, 0.9, 0.8};
  const V3 flatCol = mixv(c0, c1, df) * (0.45 + 0.7 * df) + hi * (sp * (0.4 + gloss));
  struct Case {
    const char* what;
    float b, width;
    double coverage;
  };
  const double w = 0.1;  // band weight at b = 0.5 + 0.9 * 0.19 with width 1
  for (const Case& c : {Case{"width 0", 0.5f, 0.0f, 0}, Case{"width 0.001", 0.5f, 0.001f, 0},
                        Case{"outside the band", 0.9f, 1.0f, 0}, Case{"band centre", 0.5f, 1.0f, 1},
                        Case{"band edge", 0.671f, 1.0f, smooth(0.0, 0.15, w)}}) {
    probe::Request r = fieldProbe(host::Image::filled(16, 16, 1, 1, c.b, 0.5f),
                                  "return rimTube3(uv, " + std::to_string(c.width) +
                                      ", vec3(0.1, 0.2, 0.3), vec3(0.8, 0.6, 0.4), vec3(1.0, 0.9, 0.8), 0.5, 0.0, 0.0);");
    r.uniforms.push_back(value("time", {3.0f}));
    const host::Image img = run(r);
    const V3 e = flatCol * c.coverage;
    expectNear(pixel(img, 7, 7), {float(e.x), float(e.y), float(e.z), float(c.coverage)}, 2e-5f, c.what);
  }
  // A host that reports a 0 x 0 viewport: the lumps are laid out in P space as for any
  // picture 0 wide (the height taken as at least one pixel), not made of NaN.
  auto lumpyTube = [&](float resolutionY) {
    probe::Request r = fieldProbe(host::Image::filled(16, 16, 1, 1, 0.55f, 0.5f),
                                  "return rimTube3(uv, 1.0, vec3(0.1, 0.2, 0.3), vec3(0.8, 0.6, 0.4), "
                                  "vec3(1.0, 0.9, 0.8), 0.5, 0.0, 0.55);");
    r.uniforms.push_back(value("time", {3.0f}));
    r.uniforms.push_back(value("resolution", {0.0f, resolutionY}));
    return run(r);
  };
  const host::Image zero = lumpyTube(0.0f), narrow = lumpyTube(1.0f);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) expectNear(pixel(zero, x, y), pixel(narrow, x, y), 0, "a 0 x 0 resolution");
  EXPECT_GT(pixel(narrow, 7, 7)[3], 0.0f);
}

// ---------------------------------------------------------------------------- wrapper stages

const char* const kShowCoordinates = "void main() { fragColor = vec4(fxUV, fxUV0); }\n";

struct InertiaCase {
  const char* name;
  bool stage;
  std::array<float, 2> D;        // constant inertial displacement in the physics field
  float inertia;
  bool pre;
  std::array<float, 2> filtered; // the inertia field's low-passed displacement
  std::array<float, 2> maxUV;
  std::array<float, 2> applied;  // the displacement the picture should take, in uv
};

void PrintTo(const InertiaCase& c, std::ostream* os) { *os << c.name; }

class WrapperInertiaGl : public ShaderLibraryGl, public ::testing::WithParamInterface<InertiaCase> {
 protected:
  // Draws the coordinates through the inertia stage of `switches`, with `pre` as fxInertiaPre,
  // and checks them against the case's displacement.
  static void expectDisplacement(const InertiaCase& c, const fx::AssemblySwitches& switches, bool pre) {
    probe::Request r;
    r.width = 4;
    r.height = 4;
    r.effect = kShowCoordinates;
    r.switches = switches;
    r.textures.push_back({"physField", host::Image::filled(4, 4, 0.5f, 0.5f, c.D[0], c.D[1]), false});
    r.textures.push_back({"inertiaField", host::Image::filled(4, 4, c.filtered[0], c.filtered[1], 0, 0), false});
    r.uniforms = {value("Inertia", {c.inertia}), value("fxInertiaPre", {pre ? 1.0f : 0.0f}),
                  value("maxUV", {c.maxUV[0], c.maxUV[1]})};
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
};

TEST_P(WrapperInertiaGl, DisplacesTheEffectCoordinate) {
  const InertiaCase& c = GetParam();
  fx::AssemblySwitches switches;
  switches.genericInertia = c.stage;
  expectDisplacement(c, switches, c.pre);
}

TEST_P(WrapperInertiaGl, AVariantForOneLowPassPathIgnoresFxInertiaPre) {
  // A main-program variant is built for the path the frame uses; fxInertiaPre, still sent,
  // names the other one and must change nothing.
  const InertiaCase& c = GetParam();
  fx::AssemblySwitches switches;
  switches.genericInertia = c.stage;
  switches.inertiaPath = c.pre ? fx::InertiaPath::PreFiltered : fx::InertiaPath::NineTaps;
  expectDisplacement(c, switches, !c.pre);
}

// smoothstep(0.0015, 0.005, 0.003)
constexpr float kPartial = 0.39358601f;

INSTANTIATE_TEST_SUITE_P(
    Stages, WrapperInertiaGl,
    ::testing::Values(
        InertiaCase{"BelowTheDeadZone", true, {0.0006f, 0.0008f}, 1, false, {0, 0}, {1, 1}, {0, 0}},
        InertiaCase{"FullAtFiveThousandths", true, {0.003f, 0.004f}, 1, false, {0, 0}, {1, 1}, {0.003f, 0.004f}},
        InertiaCase{"PartialInTheRamp", true, {0.0018f, 0.0024f}, 1, false, {0, 0}, {1, 1},
                    {0.0018f * kPartial, 0.0024f * kPartial}},
        InertiaCase{"LimitedToTwoHundredths", true, {0.03f, 0.04f}, 1, false, {0, 0}, {1, 1}, {0.012f, 0.016f}},
        InertiaCase{"LimitScaledByInertia", true, {0.03f, 0.04f}, 2, false, {0, 0}, {1, 1}, {0.012f, 0.016f}},
        InertiaCase{"InertiaZeroLeavesItExact", true, {0.03f, 0.04f}, 0, false, {0, 0}, {1, 1}, {0, 0}},
        InertiaCase{"PreFilteredField", true, {0.03f, 0.04f}, 1, true, {-0.006f, 0.008f}, {1, 1}, {-0.006f, 0.008f}},
        InertiaCase{"PartOfTheInputTexture", true, {0.003f, 0.004f}, 1, false, {0, 0}, {0.5f, 0.75f}, {0.003f, 0.004f}},
        InertiaCase{"StageSwitchedOff", false, {0.03f, 0.04f}, 1, false, {0, 0}, {1, 1}, {0, 0}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ShaderLibraryGl, InertiaLowPassesNineGoldenAngleTaps) {
  // Displacement linear in u: the nine-tap average is the centre value plus the mean of the
  // taps' x offsets times the slope (aspect 2:1 squeezes the offsets along x). A host that
  // reports a 0 x 0 viewport gets the width taken as one pixel: every tap on the centre's
  // column.
  const int fw = 64;
  const host::Image phys = texelsFrom(fw, fw, [&](int x, int) {
    const float u = (float(x) + 0.5f) / float(fw);
    return Rgba{0, 0, 0.006f + 0.004f * u, 0.003f};
  });
  for (bool zeroResolution : {false, true}) {
    SCOPED_TRACE(zeroResolution ? "resolution 0 x 0" : "resolution 64 x 32");
    probe::Request r;
    r.width = 64;
    r.height = 32;
    r.effect = kShowCoordinates;
    r.switches.genericInertia = true;
    r.textures.push_back({"physField", phys, false});
    r.uniforms = {value("Inertia", {1.5f}), value("fxInertiaPre", {0.0f})};
    if (zeroResolution) r.uniforms.push_back(value("resolution", {0.0f, 0.0f}));
    const host::Image img = run(r);
    double meanOffsetX = 0;
    for (int k = 1; k <= 8 && !zeroResolution; ++k) {
      meanOffsetX += std::cos(2.39996 * k) * 0.04 * std::sqrt(k / 8.0) * 32.0 / 64.0;
    }
    meanOffsetX /= 10.0;
    for (int y = 0; y < r.height; ++y)
      for (int x = 6; x < r.width - 6; ++x) {
        const double u = (x + 0.5) / r.width;
        const double dx = 0.006 + 0.004 * (u + meanOffsetX);
        const Rgba p = pixel(img, x, y);
        EXPECT_NEAR(p[0], u - dx * 1.5, 2e-7) << "pixel " << x << ", " << y;
        EXPECT_NEAR(p[1], (y + 0.5) / r.height - 0.003 * 1.5, 2e-7) << "pixel " << x << ", " << y;
      }
  }
}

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
