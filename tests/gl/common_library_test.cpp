// The common shader library (shaders/common.glsl) on real GL: each function is evaluated by
// a probe effect assembled like any effect, drawn into an RGBA32F target and compared with
// values computed here from the formulas.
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

// ---------------------------------------------------------------------------- colour guards

TEST_F(ShaderLibraryGl, StraightColourIsBlackAtOrBelowTheAlphaGuard) {
  // Row 0 of the 4 x 2 target shows srcRGB, the straight colour, with alpha forced to 1. Row 1
  // shows vol3DPM of the premultiplied texel, so each of the four texels is checked in both forms.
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
  // Straight colour is rgb divided by alpha: 0.25 / 0.5 = 0.5 and 0.1 / 0.5 = 0.2. The blue stays
  // 0.
  expectNear(pixel(img, 0), {0.5f, 0.2f, 0.0f, 1.0f}, 1e-6f, "alpha 0.5");
  // Dividing would give 0.8, 0.6, 0.4 here. Below the guard the colour must come back as exactly
  // black, so the tolerance is 0.
  expectNear(pixel(img, 1), {0, 0, 0, 1}, 0, "alpha 0.00005");
  // Alpha 0.0001 is the guard value itself. 0.00008 / 0.0001 would give 0.8, but the test expects
  // black, so the guard comparison includes equality.
  expectNear(pixel(img, 2), {0, 0, 0, 1}, 0, "alpha exactly at the guard");
  // 0.000055 / 0.00011 = 0.5. The looser tolerance allows for rounding in a division by a very
  // small alpha.
  expectNear(pixel(img, 3), {0.5f, 0, 0, 1}, 1e-5f, "alpha just above the guard");
  // The premultiplied form drops the colour of pixels at or below the guard, keeps alpha.
  expectNear(pixel(img, 0, 1), {0.25f, 0.1f, 0.0f, 0.5f}, 1e-6f, "vol3DPM, alpha 0.5");
  // Alpha passes through unchanged. With tolerance 0 the colour must be exactly zero, not a tiny
  // premultiplied value.
  expectNear(pixel(img, 1, 1), {0, 0, 0, 0.00005f}, 0, "vol3DPM, alpha 0.00005");
}

TEST_F(ShaderLibraryGl, CompositingGuardsAndOverlays) {
  // hudOver puts the premultiplied h over the straight colour and returns straight colour. The red
  // works out as (0.3 + 0.2 * 0.5 * 0.5) / 0.75 = 0.35 / 0.75, green as 0.4 * 0.25 = 0.1 and blue
  // as 0.6 * 0.25 = 0.15, each divided by na.
  const float na = 0.75f;  // 0.5 + 0.5 * (1 - 0.5)
  // Each case gives a label, a GLSL expression of the input d, the input, the expected vec4 and a
  // tolerance. safePM caps rgb at alpha (0.8 becomes 0.5) and turns any NaN or infinity into zero.
  // outPM clamps rgb, then scales it by alpha: 1.5 becomes 1 * 0.5. over puts d in front: 0.1 +
  // 0.2 * (1 - 0.5) = 0.2 and alpha 0.5 + 0.8 * 0.5 = 0.9.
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

// ---------------------------------------------------------------------------- hashing, noise

// The hashes themselves are compared bit for bit with their formulas in hash_layout_test.cpp.
TEST_F(ShaderLibraryGl, ValueNoiseTakesTheCornerHashesAtWholePositions) {
  // The points are whole lattice positions, including a negative one and larger ones, so each
  // vnoise sample falls exactly on a corner.
  const std::vector<std::array<float, 2>> points = {{0, 0}, {1, 0}, {0, 1}, {3, 5}, {-7, 2}, {41, 97}};
  probe::Request r;
  r.width = static_cast<int>(points.size());
  r.height = 1;
  // Builds a GLSL constant array from the points. std::to_string prints six decimals, so whole
  // numbers stay exact.
  std::string table = "const vec2 pts[" + std::to_string(points.size()) + "] = vec2[](";
  for (std::size_t i = 0; i < points.size(); ++i) {
    table += (i ? ", vec2(" : "vec2(") + std::to_string(points[i][0]) + ", " + std::to_string(points[i][1]) + ")";
  }
  table += ");";
  // Each pixel x takes one point and outputs vnoise at it and half a cell to its right, plus the
  // hashes of the two corners along x.
  r.effect = probe::probeEffect(
      "vec2 p = pts[px.x];\n"
      "return vec4(vnoise(p), vnoise(p + vec2(0.5, 0.0)), hash21(p), hash21(p + vec2(1.0, 0.0)));",
      table);
  const host::Image img = run(r);

  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string at = "(" + std::to_string(points[i][0]) + ", " + std::to_string(points[i][1]) + ")";
    const Rgba v = pixel(img, static_cast<int>(i));
    // At a whole position the interpolation weight is 0, so vnoise must equal hash21 of that
    // corner.
    EXPECT_NEAR(v[0], v[2], 1e-6f) << "vnoise at the corner " << at;
    // Half-way along x the smooth step weighs both corners equally.
    EXPECT_NEAR(v[1], 0.5f * (v[2] + v[3]), 1e-6f) << "vnoise half-way along x from " << at;
  }
}

TEST_F(ShaderLibraryGl, FractalNoiseStaysWithinZeroToOne) {
  probe::Request r;
  // A 96 x 96 grid over p from -75 to 75 gives thousands of samples spread over many noise cells.
  r.width = 96;
  r.height = 96;
  r.effect = probe::probeEffect(
      "vec2 p = (uv - 0.5) * 150.0;\n"
      "return vec4(fbm2(p), fbm3(vec3(p * 0.3, 1.7)), snoise(vec3(p * 0.2, -3.1)), 0.0);");
  const host::Image img = run(r);
  // The minima start above and the maxima below every value the noise can return, so the first
  // sample replaces them.
  float lo = 1, hi = 0, slo = 1, shi = -1;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const Rgba v = pixel(img, x, y);
      lo = std::fmin(lo, v[0]);
      hi = std::fmax(hi, v[0]);
      slo = std::fmin(slo, v[2]);
      shi = std::fmax(shi, v[2]);
      // fbm3 is only required to be finite. Its range is not asserted.
      ASSERT_TRUE(std::isfinite(v[1])) << "fbm3 at " << x << ", " << y;
    }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(hi, 1.0f);
  // The span check catches a function stuck at a constant, which would pass the bounds alone.
  EXPECT_GT(hi - lo, 0.4f) << "fbm2 should span much of its range";
  // Simplex noise reaches about -1 ... 1.
  EXPECT_GE(slo, -1.05f);
  EXPECT_LE(shi, 1.05f);
  EXPECT_GT(shi - slo, 1.0f);
}

// ---------------------------------------------------------------------------- small helpers

TEST_F(ShaderLibraryGl, GradientsColoursAndCoordinates) {
  // The four grad4 stops sit at 0, 1/3, 2/3 and 1. The fourth component is 0 because the
  // expression writes 0.0 there.
  const Rgba a = {0.1f, 0.2f, 0.3f, 0}, b = {0.9f, 0.5f, 0.1f, 0}, c = {0.4f, 1.0f, 0.6f, 0}, d = {0.0f, 0.3f, 0.8f, 0};
  const std::string g = "vec4(grad4(d.x, vec3(0.1, 0.2, 0.3), vec3(0.9, 0.5, 0.1), vec3(0.4, 1.0, 0.6), vec3(0.0, 0.3, 0.8)), 0.0)";
  // Linear interpolation of rgb, used to predict grad4 half-way between two stops.
  auto mixv = [](const Rgba& p, const Rgba& q, float t) {
    return Rgba{p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t, 0};
  };
  // grad4 clamps its argument: -2 gives the first stop and 5 the last. At 1/6 it is half-way
  // between the first two stops. hex splits the bytes: 0x12 = 18, 0x34 = 52, 0x56 = 86, each over
  // 255. rot2 at pi/2 maps (1, 0) to (0, 1) and (0, 1) to (-1, 0). luma(1, 0.5, 0.25) = 0.299 +
  // 0.587 * 0.5 + 0.114 * 0.25 = 0.621.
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
  // An output size with the ASPECT() and PX() values expected for it.
  struct Size {
    float w, h, aspect, px;
  };
  // The second size has height 0. The expected aspect of 640 and PX of 1 mean a zero height counts
  // as 1.
  for (const Size& s : {Size{1920, 1080, 1920.0f / 1080.0f, 1.0f / 1080.0f}, Size{640, 0, 640, 1}}) {
    probe::Request r;
    // toP scales x by the aspect, so toP(0.5, 0.25).x is 0.5 * aspect. toUV must undo it, giving
    // back 0.3.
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
    // Every texel encodes its own coordinates. The third channel, 10 + x + 4 y, differs for each
    // of the twelve texels.
    return Rgba{float(x), float(y), 10.0f + float(x + 4 * y), 1};
  });
  // Reads of a 4 x 3 grid. Each cell is floor(uv * size), clamped to 0 .. size - 1. (0.99, 0.5)
  // gives (3.96, 1.5), so cell (3, 1). (1, 1) clamps to (3, 2). (-0.5, 2) clamps to (0, 2). (0.6,
  // 0.1) gives (2.4, 0.3), so cell (2, 0).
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
  // Both rows read the same cell image, row 0 through stateCell and row 1 through preCell.
  r.effect = probe::probeEffect("return px.y == 0 ? stateCell(pts[px.x]) : preCell(pts[px.x]);", table);
  r.textures.push_back({"stateTex", cells, false});
  r.textures.push_back({"preTex", cells, false});
  const host::Image img = run(r);
  for (int row = 0; row < 2; ++row)
    for (std::size_t i = 0; i < at.size(); ++i) {
      const float x = want[i][0], y = want[i][1];
      // Tolerance 0: any filtering would blend neighbouring values and fail.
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
  // Each echo texture is filled with red 0.1 * (i + 1), so the red read back tells which texture
  // echoAt sampled.
  for (int i = 0; i < 4; ++i) {
    r.textures.push_back({"echoTex" + std::to_string(i), host::Image::filled(2, 2, 0.1f * float(i + 1), 0, 0, 1), false});
  }
  const host::Image img = run(r);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // Indices 0, 1 and 2 pick their own texture. Every other index tested, including 7 and -1,
    // must pick echoTex3.
    const int expected = indices[i] >= 0 && indices[i] <= 2 ? indices[i] : 3;
    EXPECT_FLOAT_EQ(pixel(img, static_cast<int>(i))[0], 0.1f * float(expected + 1)) << "echoAt(" << indices[i] << ")";
  }
}

// ---------------------------------------------------------------------------- subject mask

TEST_F(ShaderLibraryGl, MaskAtHonoursScopeAndMaskSource) {
  // Pixel 0 is transparent. Pixels 1 to 3 are opaque greys of luma 0.16, 0.08 and 0.12. Pixel 4 is
  // premultiplied at alpha 0.3.
  const host::Image input = texels(5, 1,
                                   {{0, 0, 0, 0},
                                    {0.16f, 0.16f, 0.16f, 1},
                                    {0.08f, 0.08f, 0.08f, 1},
                                    {0.12f, 0.12f, 0.12f, 1},
                                    {0.06f, 0.06f, 0.06f, 0.3f}});  // straight grey 0.2
  // scope, source and key feed the uniforms. first4 is the expected mask for pixels 0 to 3 and
  // last the one for pixel 4.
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
    // Replaces the whole uniform list, so nothing carries over from the previous mode.
    r.uniforms = {value("Scope", {m.scope}), value("Mask_Source", {m.source}), value("Luma_Key", {m.key})};
    const host::Image img = run(r);
    for (int x = 0; x < 4; ++x) {
      EXPECT_NEAR(pixel(img, x)[0], m.first4[static_cast<std::size_t>(x)], 1e-4f) << m.name << ", pixel " << x;
    }
    EXPECT_NEAR(pixel(img, 4)[0], m.last, 1e-6f) << m.name << ", half-transparent pixel";
  }
}

}  // namespace
