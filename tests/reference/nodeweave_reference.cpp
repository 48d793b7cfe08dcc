/*
 * Renders the Nodeweave network pixel by pixel and judges a drawn frame against it. SourceTexture
 * quantises the input picture to 8 bits and samples it bilinearly. For each pixel, shade() places
 * one jittered, time-wobbled point per grid cell and keeps points that lie inside the subject mask
 * and pass a density hash. It draws dots at kept points and lines to nearby kept points, then
 * finish() mixes the result with the original and guards the premultiplied output. renderNodeweave
 * records the colour, a background without lines or dots, and the network strength per pixel.
 * compareNetworkFrames turns these into three pass-or-fail statistics.
 */
#include "reference/nodeweave_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace ref {
namespace {

// Negative inputs wrap into [0, 1): fract(-0.25) is 0.75.
float fract(float x) { return x - std::floor(x); }
float clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
float mixf(float x, float y, float a) { return x * (1.0f - a) + y * a; }
// x equal to edge counts as past the edge.
float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
float length(float x, float y) { return std::sqrt(x * x + y * y); }

// The shader's smoothstep is the guarded one: a hard step when the edges meet.
float smoothstepSafe(float a, float b, float x) {
  const float d = b - a;
  const float t = std::fabs(d) < 1e-20f ? step(a, x) : clamp01((x - a) / d);
  return t * t * (3.0f - 2.0f * t);
}

struct Vec3 {
  float r = 0, g = 0, b = 0;
};
Vec3 mix3(Vec3 x, Vec3 y, float a) { return {mixf(x.r, y.r, a), mixf(x.g, y.g, a), mixf(x.b, y.b, a)}; }
Vec3 scale(Vec3 c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Colours with alpha of 0.0001 or less come back black.
Vec3 straight(Vec4 c) {
  if (c.a > 0.0001f) return {c.r / c.a, c.g / c.a, c.b / c.a};
  return {};
}

float luma(Vec3 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Each channel is a triangle wave of hue. With h = 0, s 0.75 and v 0.85 this gives (0.85, 0.2125,
// 0.2125).
Vec3 hsvToRgb(float h, float s, float v) {
  const float offsets[3] = {0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const float p = std::fabs(fract(h + offsets[i]) * 6.0f - 3.0f);
    out[i] = v * mixf(1.0f, clamp01(p - 1.0f), s);
  }
  return {out[0], out[1], out[2]};
}

// Projects p onto ab and clamps to the segment's ends. The 1e-8 floor makes a zero-length segment
// measure the distance to a.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const float pax = p.x - a.x, pay = p.y - a.y;
  const float bax = b.x - a.x, bay = b.y - a.y;
  const float h = clamp01((pax * bax + pay * bay) / std::max(bax * bax + bay * bay, 1e-8f));
  return length(pax - bax * h, pay - bay * h);
}

// The common library's final guard: no NaN or infinity, a valid premultiplied colour.
Vec4 safePM(Vec4 c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  for (float x : v)
    if (!std::isfinite(x)) return {};
  const float a = clamp01(c.a);
  return {std::min(clamp01(c.r), a), std::min(clamp01(c.g), a), std::min(clamp01(c.b), a), a};
}

// What one pixel of the effect needs to know about its output size and parameters.
struct View {
  const SourceTexture& src;
  int w, h;
  float time;
  const NodeweaveParams& prm;
  float aspect() const { return static_cast<float>(w) / std::max(static_cast<float>(h), 1.0f); }
  float px() const { return 1.0f / std::max(static_cast<float>(h), 1.0f); }
  Vec2 toUV(Vec2 pt) const { return {pt.x / aspect(), pt.y}; }

  // Full Frame scope treats every point as subject. Luma Key also needs alpha above 0.0001.
  float maskAt(Vec2 p) const {
    const Vec4 c = src.srcPM(p);
    if (prm.scope < 0.5f) return 1.0f;
    if (static_cast<int>(prm.maskSource + 0.5f) == 1)
      return smoothstepSafe(prm.lumaKey - 0.04f, prm.lumaKey + 0.04f, luma(straight(c))) *
             step(0.0001f, c.a);
    return c.a;
  }
};

struct Pixel {
  Vec4 color, background;
  float network = 0;
};

// mix = 1 shows the effect alone and mix = 0 shows the original colour and alpha. The blend
// happens on straight colour and is re-premultiplied afterwards.
Vec4 finish(const View& v, Vec3 col, float alpha, Vec2 uv) {
  const Vec4 o = v.src.srcPM(uv);
  const Vec3 orig = straight(o);
  // Relief lighting is off (Volume_3D 0): it hands the clamped colour back unchanged.
  const Vec3 lit = {clamp01(col.r), clamp01(col.g), clamp01(col.b)};
  const Vec3 c = mix3(orig, lit, v.prm.mix);
  const float aa = mixf(o.a, clamp01(alpha), v.prm.mix);
  return safePM({c.r * aa, c.g * aa, c.b * aa, aa});
}

Pixel shade(const View& v, int x, int y) {
  const NodeweaveParams& prm = v.prm;
  const Vec2 uv = {(static_cast<float>(x) + 0.5f) / static_cast<float>(v.w),
                   (static_cast<float>(y) + 0.5f) / static_cast<float>(v.h)};
  const Vec2 P = {uv.x * v.aspect(), uv.y};
  const Vec4 s4 = v.src.srcPM(uv);
  const Vec3 s = straight(s4);
  const float px = v.px();
  // The cell size is in pixels of a 1080-pixel-high output: at height 1080, cell 14 spans 14
  // pixels.
  const float cs = prm.cell / 1080.0f;
  const Vec3 lc = hsvToRgb(prm.hue, 0.75f, 0.85f);
  const float m = v.maskAt(uv);
  const bool white = static_cast<int>(prm.mode + 0.5f) == 1;

  // White mode draws on near-white paper; Overlay dims the source to 60%. Masked areas are then
  // pulled toward a half-tinted line colour by fill.
  const Vec3 base = white ? Vec3{0.97f, 0.97f, 0.97f} : scale(s, 0.6f);
  const Vec3 tinted = mix3(base, mix3(base, lc, 0.5f), m * prm.fill);

  // The 4 x 4 cells from id0 - (1, 1) to id0 + (2, 2), row by row from the lowest y.
  const float id0x = std::floor(P.x / cs), id0y = std::floor(P.y / cs);
  Vec2 pp[16];
  bool on[16];
  for (int j = 0; j < 16; ++j) {
    const Vec2 id = {id0x + static_cast<float>(j % 4 - 1), id0y + static_cast<float>(j / 4 - 1)};
    pp[j] = pointPosition(id, cs, v.time);
    // A point is on when the mask at its position reaches 0.5 and its cell hash is at most
    // density.
    on[j] = step(0.5f, v.maskAt(v.toUV(pp[j]))) * step(hash21({2.1f * id.x, 2.1f * id.y}), prm.density) >= 0.5f;
  }

  float ln = 0.0f, dt = 0.0f;
  const float longest = prm.link * cs;
  // Only the central 3×3 cells get dots and start lines. Their right, upper and upper-right
  // partners (j + 1, j + 4, j + 5) reach the fourth row and column, so indices stay within 0..15
  // and each pair is tried once.
  for (int oy = -1; oy <= 1; ++oy) {
    for (int ox = -1; ox <= 1; ++ox) {
      const int j = (oy + 1) * 4 + (ox + 1);
      if (!on[j]) continue;
      const Vec2 p = pp[j];
      // Dots are solid within 1.2 pixels and fade out by 2.2 pixels; overlapping dots keep the
      // strongest.
      dt = std::max(dt, 1.0f - smoothstepSafe(1.2f * px, 2.2f * px, length(P.x - p.x, P.y - p.y)));
      for (int j2 : {j + 1, j + 4, j + 5}) {
        if (!on[j2]) continue;
        const Vec2 p2 = pp[j2];
        const float l2 = length(p2.x - p.x, p2.y - p.y);
        if (l2 > longest) continue;
        // Lines weaken with length, from 1 at zero down to 0.5 at the longest allowed.
        const float strength = 1.0f - 0.5f * l2 / longest;
        // Lines fade over 0.9 pixels from the segment.
        ln = std::max(ln, (1.0f - smoothstepSafe(0.0f, 0.9f * px, segmentDistance(P, p, p2))) * strength);
      }
    }
  }

  // Lines are painted first and dots over them.
  Vec3 col = mix3(tinted, scale(lc, 0.8f), ln);
  col = mix3(col, scale(lc, 0.6f), dt);
  // In Overlay the drawn network becomes opaque even where the source is transparent; the
  // background keeps source alpha.
  const float coverage = white ? 1.0f : std::max(s4.a, std::max(ln, dt));
  const float plainCoverage = white ? 1.0f : s4.a;

  Pixel out;
  out.color = finish(v, col, coverage, uv);
  out.background = finish(v, tinted, plainCoverage, uv);
  out.network = std::max(ln, dt);
  return out;
}

void store(FloatImage& img, int x, int y, Vec4 c) {
  float* d = img.at(x, y);
  d[0] = c.r;
  d[1] = c.g;
  d[2] = c.b;
  d[3] = c.a;
}

// Largest absolute difference over the four channels.
float maxChannelDiff(const float* a, const float* b) {
  float d = 0.0f;
  for (int c = 0; c < 4; ++c) d = std::max(d, std::fabs(a[c] - b[c]));
  return d;
}

}  // namespace

FloatImage FloatImage::filled(int w, int h, float r, float g, float b, float a) {
  FloatImage img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
    img.rgba[i + 3] = a;
  }
  return img;
}

// Throws when the picture is empty or does not fit the hardware size. A 1920×1080 picture in
// 2048×2048 gives maxUV (0.9375, 0.52734375).
SourceTexture::SourceTexture(const FloatImage& picture, int hardwareWidth, int hardwareHeight, Vec4 padding)
    : hwW_(hardwareWidth), hwH_(hardwareHeight) {
  if (picture.width < 1 || picture.height < 1 || hwW_ < picture.width || hwH_ < picture.height)
    throw std::invalid_argument("SourceTexture: picture larger than the hardware size, or empty");
  maxUV_ = {static_cast<float>(picture.width) / static_cast<float>(hwW_),
            static_cast<float>(picture.height) / static_cast<float>(hwH_)};
  auto quantise = [](float v) { return std::round(clamp01(v) * 255.0f) / 255.0f; };
  const float pad[4] = {quantise(padding.r), quantise(padding.g), quantise(padding.b), quantise(padding.a)};
  texels_.resize(static_cast<std::size_t>(hwW_) * hwH_ * 4);
  for (int y = 0; y < hwH_; ++y)
    for (int x = 0; x < hwW_; ++x) {
      const bool inside = x < picture.width && y < picture.height;
      for (int c = 0; c < 4; ++c)
        texels_[(static_cast<std::size_t>(y) * hwW_ + x) * 4 + c] = inside ? quantise(picture.at(x, y)[c]) : pad[c];
    }
}

Vec4 SourceTexture::texel(int x, int y) const {
  x = std::min(std::max(x, 0), hwW_ - 1);
  y = std::min(std::max(y, 0), hwH_ - 1);
  const float* t = &texels_[(static_cast<std::size_t>(y) * hwW_ + x) * 4];
  return {t[0], t[1], t[2], t[3]};
}

// With picture width 4 in hardware width 8, p.x = 1 gives u = 3.5, which averages column 3 with
// padding column 4.
Vec4 SourceTexture::srcPM(Vec2 p) const {
  // GL_LINEAR with clamp-to-edge: the four texels around the sample point, clamped indices.
  const float u = clamp01(p.x) * maxUV_.x * static_cast<float>(hwW_) - 0.5f;
  const float v = clamp01(p.y) * maxUV_.y * static_cast<float>(hwH_) - 0.5f;
  const float fu = std::floor(u), fv = std::floor(v);
  const float wu = u - fu, wv = v - fv;
  const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
  const Vec4 t00 = texel(x0, y0), t10 = texel(x0 + 1, y0);
  const Vec4 t01 = texel(x0, y0 + 1), t11 = texel(x0 + 1, y0 + 1);
  auto lerp2 = [&](float a00, float a10, float a01, float a11) {
    return mixf(mixf(a00, a10, wu), mixf(a01, a11, wu), wv);
  };
  return {lerp2(t00.r, t10.r, t01.r, t11.r), lerp2(t00.g, t10.g, t01.g, t11.g),
          lerp2(t00.b, t10.b, t01.b, t11.b), lerp2(t00.a, t10.a, t01.a, t11.a)};
}

// Maps a 2-vector to [0, 1).
float hash21(Vec2 p) {
  float q[3] = {fract(p.x * 0.1031f), fract(p.y * 0.1031f), fract(p.x * 0.1031f)};
  const float k = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
  for (float& c : q) c += k;
  return fract((q[0] + q[1]) * q[2]);
}

// Maps a 2-vector to two values in [0, 1).
Vec2 hash22(Vec2 p) {
  float q[3] = {fract(p.x * 0.1031f), fract(p.y * 0.1030f), fract(p.x * 0.0973f)};
  const float k = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
  for (float& c : q) c += k;
  return {fract((q[0] + q[1]) * q[2]), fract((q[0] + q[2]) * q[1])};
}

// Jitter is ±0.4 cell and wobble is ±0.1 cell, so each point stays within half a cell of its cell
// centre.
Vec2 pointPosition(Vec2 id, float cs, float time) {
  const Vec2 h = hash22({1.3f * id.x, 1.3f * id.y});
  const float wx = 0.1f * std::sin(0.7f * time + id.y);
  const float wy = 0.1f * std::cos(0.6f * time + id.x);
  return {(id.x + 0.5f + (h.x - 0.5f) * 0.8f + wx) * cs, (id.y + 0.5f + (h.y - 0.5f) * 0.8f + wy) * cs};
}

// Throws for relief lighting or an empty output; the transparent fill is overwritten for every
// pixel.
NodeweaveFrame renderNodeweave(const SourceTexture& src, int outW, int outH, float time,
                               const NodeweaveParams& params) {
  if (params.volume3D > 0.001f)
    throw std::invalid_argument("renderNodeweave: relief lighting (Volume_3D) is not modelled");
  if (outW < 1 || outH < 1) throw std::invalid_argument("renderNodeweave: empty output");
  const View view{src, outW, outH, time, params};
  NodeweaveFrame frame;
  frame.color = FloatImage::filled(outW, outH, 0, 0, 0, 0);
  frame.background = frame.color;
  frame.network.assign(static_cast<std::size_t>(outW) * outH, 0.0f);
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      const Pixel p = shade(view, x, y);
      store(frame.color, x, y, p.color);
      store(frame.background, x, y, p.background);
      frame.network[static_cast<std::size_t>(y) * outW + x] = p.network;
    }
  return frame;
}

FrameComparison compareNetworkFrames(const FloatImage& actual, const NodeweaveFrame& expected) {
  const FloatImage& exp = expected.color;
  FrameComparison r;
  // On a size mismatch only this failure is reported and all statistics stay 0.
  if (actual.width != exp.width || actual.height != exp.height) {
    r.failures = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                 " differs from the expected " + std::to_string(exp.width) + "x" +
                 std::to_string(exp.height) + "\n";
    return r;
  }
  const int w = exp.width, h = exp.height;
  // A pixel counts as near the network when any reference pixel in its clamped 3×3 neighbourhood
  // has network strength above 0.
  auto networkNear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (expected.network[static_cast<std::size_t>(ny) * w + nx] > 0.0f) return true;
      }
    return false;
  };
  // 3/255: 8-bit readback plus filter and rounding differences of two correct renderings.
  const float quietTolerance = 3.0f / 255.0f;
  const float networkThreshold = 8.0f / 255.0f;
  std::size_t quietOk = 0, actualNet = 0, expectedNet = 0, gross = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* a = actual.at(x, y);
      const float* e = exp.at(x, y);
      const float* bg = expected.background.at(x, y);
      if (!networkNear(x, y)) {
        ++r.quietPixels;
        if (maxChannelDiff(a, e) <= quietTolerance) ++quietOk;
      }
      // Both frames are measured against the same reference background, so each share counts
      // pixels the network visibly changed.
      if (maxChannelDiff(a, bg) > networkThreshold) ++actualNet;
      if (maxChannelDiff(e, bg) > networkThreshold) ++expectedNet;
      if (maxChannelDiff(a, e) > 0.25f) ++gross;
    }
  const double total = static_cast<double>(w) * h;
  // With no quiet pixels the share is 1, so criterion 1 passes.
  r.quietMatchShare = r.quietPixels ? static_cast<double>(quietOk) / static_cast<double>(r.quietPixels) : 1.0;
  r.actualNetworkShare = static_cast<double>(actualNet) / total;
  r.expectedNetworkShare = static_cast<double>(expectedNet) / total;
  r.grossDiffShare = static_cast<double>(gross) / total;

  char line[200];
  if (r.quietMatchShare < 0.98) {
    std::snprintf(line, sizeof line, "background: %.2f%% of %zu pixels away from the network within 3/255 (need 98%%)\n",
                  100.0 * r.quietMatchShare, r.quietPixels);
    r.failures += line;
  }
  const double larger = std::max(r.actualNetworkShare, r.expectedNetworkShare);
  // Both shares at 0 pass. An expected share of 0 with any drawn network fails. Expected 5%
  // against drawn 5.6% fails, since 0.6 exceeds 0.5 points.
  if (larger > 0.0 && std::fabs(r.actualNetworkShare - r.expectedNetworkShare) > 0.1 * r.expectedNetworkShare) {
    std::snprintf(line, sizeof line, "network share: %.3f%% drawn vs %.3f%% expected (need within 10%% relative)\n",
                  100.0 * r.actualNetworkShare, 100.0 * r.expectedNetworkShare);
    r.failures += line;
  }
  if (r.grossDiffShare >= 0.02) {
    std::snprintf(line, sizeof line, "gross differences: %.2f%% of pixels off by more than 0.25 (need under 2%%)\n",
                  100.0 * r.grossDiffShare);
    r.failures += line;
  }
  return r;
}

}  // namespace ref
