// The relief lighting (shaders/relief.glsl) on real GL: volume relief, Studio 3D's relief
// layer, shadow and outline tube, evaluated by probe effects on made-up fields and compared
// with values computed here from the formulas.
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

}  // namespace
