/*
 * Provides CPU versions of the analysis passes (mask, blur, mask smoothing, motion, physics,
 * inertia filter, alpha stabiliser and reveal), each computing one output texel in float
 * arithmetic from whole input textures. Texture stores float RGBA with row 0 at the bottom:
 * texel() clamps indices and sample() filters bilinearly between them. Pass functions that take
 * textures read them only through texel() and sample(), and Texture::generate can turn any of them
 * into a full pass output. The previous-frame state they compare against is passed in as separate
 * textures or texels. storedAsHalf and storedAsUnorm8 round a result to the precision its render
 * target would keep.
 */
#include "reference/field_reference.h"

#include <algorithm>
#include <cmath>

namespace fieldref {
namespace {

// Hermite ramp on the clamped position: smoothstep(0, 1, 0.25) gives t = 0.25 and 0.0625 * 2.5 =
// 0.15625.
float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// In this form t = 0 returns exactly a and t = 1 returns exactly b.
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Texel lerp(const Texel& a, const Texel& b, float t) {
  Texel r;
  for (int k = 0; k < 4; ++k) r[k] = mix(a[k], b[k], t);
  return r;
}

// Offsets of the four sub-samples of the mask and motion passes, in quarter field texels.
constexpr float kSubSample[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

}  // namespace

Texture Texture::filled(int w, int h, const Texel& value) {
  return generate(w, h, [&](int, int) { return value; });
}

// Sizes rgba before the loop because set() writes into it directly; texels are filled row by row
// from y = 0.
Texture Texture::generate(int w, int h, const std::function<Texel(int, int)>& texelAt) {
  Texture t;
  t.width = w;
  t.height = h;
  t.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.set(x, y, texelAt(x, y));
  return t;
}

// Reads outside the texture return the nearest edge texel, which is what sample() relies on at
// borders.
Texel Texture::texel(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const float* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Indices are not clamped here, so x and y must lie inside the texture.
void Texture::set(int x, int y, const Texel& t) {
  float* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  std::copy(t.begin(), t.end(), p);
}

// Example with width 4: u = 0.5 gives s = 1.5, so texels 1 and 2 are averaged; u = 0 gives s =
// -0.5, x = -1 clamped to 0, so the edge texel comes back unchanged.
Texel Texture::sample(float u, float v) const {
  const float s = u * static_cast<float>(width) - 0.5f;
  const float t = v * static_cast<float>(height) - 0.5f;
  const float s0 = std::floor(s), t0 = std::floor(t);
  const int x = static_cast<int>(s0), y = static_cast<int>(t0);
  const Texel bottom = lerp(texel(x, y), texel(x + 1, y), s - s0);
  const Texel top = lerp(texel(x, y + 1), texel(x + 1, y + 1), s - s0);
  return lerp(bottom, top, t - t0);
}

float roundToHalf(float v) {
  // Zero, infinities and NaN pass through unchanged.
  if (!std::isfinite(v) || v == 0.0f) return v;
  // Magnitudes above the largest finite half become infinity of the same sign.
  if (std::fabs(v) > 65504.0f) return std::copysign(INFINITY, v);
  int exponent = 0;
  std::frexp(v, &exponent);  // |v| = m * 2^exponent, m in [0.5, 1)
  // 11 significant bits for normal halves; subnormals have a fixed step of 2^-24.
  const int step = std::max(exponent - 11, -24);
  // Scales v so that one step is 1, rounds to an integer in the current rounding mode, and scales
  // back. For v = 1, frexp gives exponent 1, step = -10, so values in [1, 2) land on multiples of
  // 2^-10.
  return std::ldexp(std::nearbyint(std::ldexp(v, -step)), step);
}

Texture storedAsHalf(Texture t) {
  for (float& v : t.rgba) v = roundToHalf(v);
  return t;
}

// Clamps to 0..1, then rounds to the nearest 1/255: 0.5 becomes 127.5, std::round takes it to 128,
// and the result is about 0.50196.
Texture storedAsUnorm8(Texture t) {
  for (float& v : t.rgba) v = std::round(clamp01(v) * 255.0f) / 255.0f;
  return t;
}

// Rec. 601 luma weights on the first three channels; alpha is ignored.
float luma(const Texel& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// Averages four sub-samples a quarter field texel around the texel centre. Each position is
// clamped to 0..1 and then scaled by maxU and maxV, so only the used part of the input is read.
// Output r is mean coverage and a is the mean of straight luma times alpha. maskMode rounds to the
// nearest integer, and modes other than 0 and 1 count every sample as fully covered.
Texel maskAt(const Texture& input, float maxU, float maxV, int fieldW, int fieldH, float maskMode, float lumaKey,
             int x, int y) {
  const float ox = 0.25f / static_cast<float>(fieldW), oy = 0.25f / static_cast<float>(fieldH);
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(fieldW);
  const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(fieldH);
  const int mode = static_cast<int>(maskMode + 0.5f);
  float coverage = 0.0f, lumaSum = 0.0f;
  for (const auto& s : kSubSample) {
    const Texel c = input.sample(clamp01(u + s[0] * ox) * maxU, clamp01(v + s[1] * oy) * maxV);
    // Un-premultiplies before taking luma; nearly transparent samples count as luma 0.
    const float straightLuma = c[3] > 0.0001f ? luma({c[0] / c[3], c[1] / c[3], c[2] / c[3], 0}) : 0.0f;
    float mm = 1.0f;
    if (mode == 0) mm = c[3];
    // The key ramps over ±0.04 around lumaKey, and samples with alpha below 0.0001 are uncovered.
    if (mode == 1) mm = c[3] >= 0.0001f ? smoothstep(lumaKey - 0.04f, lumaKey + 0.04f, straightLuma) : 0.0f;
    coverage += mm;
    lumaSum += straightLuma * c[3];
  }
  return {coverage / 4.0f, 0.0f, 0.0f, lumaSum / 4.0f};
}

// The small kernel has 9 taps with weights exp(-i²/8) at unit steps of dir. The large kernel has
// 15 taps with weights exp(-i²/32) at three-step spacing. Each sum is divided by its weight total.
// The horizontal pass (passIndex < 0.5) blurs r into both g and b; the vertical pass blurs g and b
// further, so it expects the horizontal output as src. r and a keep the centre texel.
Texel blurAt(const Texture& src, float dirX, float dirY, float passIndex, int x, int y) {
  const float u = src.centreU(x), v = src.centreV(y);
  const Texel c = src.texel(x, y);
  const bool horizontal = passIndex < 0.5f;
  float small = 0, smallW = 0, large = 0, largeW = 0;
  for (int i = -4; i <= 4; ++i) {
    const float w = std::exp(-static_cast<float>(i * i) / 8.0f);
    const Texel t = src.sample(u + dirX * static_cast<float>(i), v + dirY * static_cast<float>(i));
    small += w * (horizontal ? t[0] : t[1]);
    smallW += w;
  }
  for (int i = -7; i <= 7; ++i) {
    const float w = std::exp(-static_cast<float>(i * i) / 32.0f);
    const float d = static_cast<float>(i) * 3.0f;
    const Texel t = src.sample(u + dirX * d, v + dirY * d);
    large += w * (horizontal ? t[0] : t[2]);
    largeW += w;
  }
  return {c[0], small / smallW, large / largeW, c[3]};
}

Texel smoothingOf(const Texel& cur, const Texel& prev, float amin, float warm) {
  if (warm <= 0.5f) return cur;
  Texel out;
  for (int k = 0; k < 4; ++k) {
    const float a = clamp01(amin + smoothstep(0.06f, 0.35f, std::fabs(cur[k] - prev[k])));
    out[k] = prev[k] + (cur[k] - prev[k]) * a;
  }
  return out;
}

// prev sets the field grid; ex and ey are one field texel in uv.
Texel motionAt(const Texture& input, const Texture& prev, const MotionUniforms& m, int x, int y) {
  const float ex = 1.0f / static_cast<float>(prev.width), ey = 1.0f / static_cast<float>(prev.height);
  const float u = prev.centreU(x), v = prev.centreV(y);
  float lc = 0.0f;
  for (const auto& s : kSubSample)
    lc += luma(input.sample(clamp01(u + s[0] * ex * 0.25f) * m.maxU, clamp01(v + s[1] * ey * 0.25f) * m.maxV));
  lc /= 4.0f;
  const Texel p = prev.sample(u, v);
  // Sensitivity lowers the threshold: sens 0.6 gives 0.0632, and the ramp ends at 2.5 * 0.0632 +
  // 0.02 ≈ 0.178 of luma change against the stored luma in prev.b.
  const float thr = 0.14f - 0.128f * m.sens;
  const float raw = smoothstep(thr, 2.5f * thr + 0.02f, std::fabs(lc - p[2])) * m.warm;
  const float nb = 0.25f * (prev.sample(u + ex, v)[0] + prev.sample(u - ex, v)[0] + prev.sample(u, v + ey)[0] +
                            prev.sample(u, v - ey)[0]);
  // History keeps the larger of fresh motion and a decayed blend of the old value with its four
  // neighbours, so motion trails off and spreads a little each frame.
  const float hist = std::max(raw, mix(p[0], nb, 0.5f) * m.decay);
  return {hist, raw, lc, 1.0f};
}

// Estimates flow from a 5×5 window of spatial gradients of the signal 0.75 g + 0.25 a and its
// change against the signal stored in physV.b and physV.a. It then blends that with neighbouring
// body velocities and drives a damped spring displacement. The companion output stores this
// frame's mask g and a, which the next call reads back as the temporal reference.
PhysicsTexels physicsAt(const Texture& field, const Texture& phys, const Texture& physV, const PhysicsUniforms& pu,
                        int x, int y) {
  const float ex = 1.0f / static_cast<float>(field.width), ey = 1.0f / static_cast<float>(field.height);
  const float u = field.centreU(x), v = field.centreV(y);
  auto sig = [&](float pu_, float pv_) {
    const Texel f = field.sample(pu_, pv_);
    return 0.75f * f[1] + 0.25f * f[3];
  };
  const Texel F = field.sample(u, v), Pp = phys.sample(u, v), Vp = physV.sample(u, v);

  float sxx = 0, sxy = 0, syy = 0, sxt = 0, syt = 0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      // Window samples are spaced 1.5 field texels apart; gradients use central differences of one
      // texel.
      const float qu = u + static_cast<float>(i) * ex * 1.5f, qv = v + static_cast<float>(j) * ey * 1.5f;
      const float gx = (sig(qu + ex, qv) - sig(qu - ex, qv)) / (2.0f * ex);
      const float gy = (sig(qu, qv + ey) - sig(qu, qv - ey)) / (2.0f * ey);
      const Texel stored = physV.sample(qu, qv);
      const float tq = (sig(qu, qv) - (0.75f * stored[2] + 0.25f * stored[3])) / pu.dt;
      const float w = std::exp(-static_cast<float>(i * i + j * j) * 0.25f);
      sxx += gx * gx * w;
      sxy += gx * gy * w;
      syy += gy * gy * w;
      sxt += gx * tq * w;
      syt += gy * tq * w;
    }
  }
  const float tr = sxx + syy;
  // The ridge term grows with gradient energy, and det is floored, so flat regions never divide by
  // zero.
  const float lam = 0.02f * tr + 0.001f;
  const float det = std::max((sxx + lam) * (syy + lam) - sxy * sxy, 0.000001f);
  float vnx = std::clamp(-((syy + lam) * sxt - sxy * syt) / det, -4.0f, 4.0f);
  float vny = std::clamp(-((sxx + lam) * syt - sxy * sxt) / det, -4.0f, 4.0f);
  // Flow below 0.03 is dropped and flow above 0.09 is kept whole.
  const float gate = smoothstep(0.03f, 0.09f, std::hypot(vnx, vny));
  vnx *= gate;
  vny *= gate;
  // Weak texture (trace under 20) gives the measured flow no weight.
  const float trust = smoothstep(20.0f, 200.0f, tr) * pu.warm;

  float nx = 0, ny = 0, nw = 0;
  for (int k = 0; k < 8; ++k) {
    const float angle = 6.2831853f * static_cast<float>(k) / 8.0f;
    const float qu = u + std::cos(angle) * ex * 2.5f, qv = v + std::sin(angle) * ey * 2.5f;
    const float wm = 0.3f + field.sample(qu, qv)[1];
    const Texel p = phys.sample(qu, qv);
    nx += wm * p[0];
    ny += wm * p[1];
    nw += wm;
  }
  nx /= nw;
  ny /= nw;

  const float inside = smoothstep(0.3f, 0.7f, F[1]);
  // Velocity decays at 4 per second outside the mask and 1.5 inside; at dt 1/60 that is a factor
  // of about 0.936 or 0.975.
  const float keep = std::exp(-pu.dt * mix(4.0f, 1.5f, inside));
  const float velx = mix(mix(nx, Pp[0], 0.35f) * keep, vnx, 0.6f * trust) * pu.warm;
  const float vely = mix(mix(ny, Pp[1], 0.35f) * keep, vny, 0.6f * trust) * pu.warm;
  const float accx = std::clamp((velx - Pp[0]) / pu.dt, -6.0f, 6.0f);
  const float accy = std::clamp((vely - Pp[1]) / pu.dt, -6.0f, 6.0f);

  // c = 0.7 * sqrt(k) ≈ 7.03, a damping ratio of 0.35 for unit mass.
  const float k = 101.0f, c = 2.0f * 0.35f * std::sqrt(101.0f);
  const float svx = Vp[0] + (-k * Pp[2] - c * Vp[0] - 3.0f * pu.inertia * accx) * pu.dt;
  const float svy = Vp[1] + (-k * Pp[3] - c * Vp[1] - 3.0f * pu.inertia * accy) * pu.dt;
  // The new spring velocity moves the displacement, which is then limited to ±0.08.
  const float dx = std::clamp(Pp[2] + svx * pu.dt, -0.08f, 0.08f);
  const float dy = std::clamp(Pp[3] + svy * pu.dt, -0.08f, 0.08f);
  return {{velx, vely, dx * pu.warm, dy * pu.warm}, {svx * pu.warm, svy * pu.warm, F[1], F[3]}};
}

// Averages the displacement channels (b, a) over a nine-tap golden-angle spiral of radius up to
// 0.04 in v units. x offsets are scaled by aspYX to keep the disc round. The centre tap weighs 2,
// so the total is 10.
Texel inertiaFilterAt(const Texture& phys, float aspYX, int x, int y) {
  const float u = phys.centreU(x), v = phys.centreV(y);
  float sx = 0, sy = 0, total = 0;
  for (int k = 0; k <= 8; ++k) {
    const float angle = 2.39996f * static_cast<float>(k);
    const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(static_cast<float>(k) / 8.0f);
    const float w = k == 0 ? 2.0f : 1.0f;
    const Texel p = phys.sample(clamp01(u + std::cos(angle) * radius * aspYX), clamp01(v + std::sin(angle) * radius));
    sx += w * p[2];
    sy += w * p[3];
    total += w;
  }
  return {sx / total, sy / total, 0.0f, 1.0f};
}

// Only alpha is smoothed over time. Colour is re-premultiplied from the current straight colour,
// or from the previous one when current alpha is 0.02 or less, or else it is black.
Texel stabiliserOf(const Texel& c, const Texel& p, float amin, float warm) {
  const float k = clamp01(amin + smoothstep(0.1f, 0.45f, std::fabs(c[3] - p[3])));
  const float a = warm > 0.5f ? mix(p[3], c[3], k) : c[3];
  Texel straight{0, 0, 0, 0};
  if (c[3] > 0.02f) {
    straight = {c[0] / c[3], c[1] / c[3], c[2] / c[3], 0};
  } else if (p[3] > 0.001f) {
    straight = {p[0] / p[3], p[1] / p[3], p[2] / p[3], 0};
  }
  return {straight[0] * a, straight[1] * a, straight[2] * a, a};
}

// Counts texels in the 3×3 neighbourhood whose luma change, or 0.8 times its alpha change, reaches
// thr. All three textures are indexed alike through clamped texel().
Texel revealAt(const Texture& cur, const Texture& prev, const Texture& hist, const RevealUniforms& r, int x, int y) {
  int n = 0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const Texel a = cur.texel(x + i, y + j), b = prev.texel(x + i, y + j);
      const float d = std::max(std::fabs(luma(a) - luma(b)), 0.8f * std::fabs(a[3] - b[3]));
      if (d >= r.thr) ++n;
    }
  }
  // Two or fewer changed texels give 0, three give about 0.104, and five or more give 1.
  const float raw = smoothstep(2.5f, 5.0f, static_cast<float>(n)) * r.warm;
  // Centre weight 0.5 plus four taps two texels away at 0.125 each; the weights sum to 1.
  const float hb = 0.5f * hist.texel(x, y)[0] +
                   0.125f * (hist.texel(x + 2, y)[0] + hist.texel(x - 2, y)[0] + hist.texel(x, y + 2)[0] +
                             hist.texel(x, y - 2)[0]);
  return {std::max(raw, hb * r.decay), raw, 0.0f, 1.0f};
}

}  // namespace fieldref
