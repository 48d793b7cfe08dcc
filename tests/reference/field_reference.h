#pragma once
// CPU transcription of the analysis passes, texel by texel in float arithmetic, written
// from the pass formulas, for comparing what the GPU passes store. Textures are read as GL
// reads them: linear filtering, clamp-to-edge, texel centres at (i + 0.5) / size.
#include <array>
#include <functional>
#include <vector>

namespace fieldref {

using Texel = std::array<float, 4>;

struct Texture {
  int width = 0, height = 0;
  std::vector<float> rgba;  // width * height * 4, row 0 at the bottom

  static Texture filled(int w, int h, const Texel& value);
  // Evaluates `texelAt(x, y)` for every texel.
  static Texture generate(int w, int h, const std::function<Texel(int, int)>& texelAt);
  // Indices are clamped to the texture, as clamp-to-edge does.
  Texel texel(int x, int y) const;
  void set(int x, int y, const Texel& t);
  // Bilinear read at (u, v) in 0..1.
  Texel sample(float u, float v) const;
  // Texel centre in 0..1.
  float centreU(int x) const { return (static_cast<float>(x) + 0.5f) / static_cast<float>(width); }
  float centreV(int y) const { return (static_cast<float>(y) + 0.5f) / static_cast<float>(height); }
};

// Storage precision of the targets: RGBA16F (round to nearest half) and RGBA8.
float roundToHalf(float v);
Texture storedAsHalf(Texture t);
Texture storedAsUnorm8(Texture t);

float luma(const Texel& c);

// Mask pass output (coverage, 0, 0, luma) at field texel (x, y) of a fieldW x fieldH field.
Texel maskAt(const Texture& input, float maxU, float maxV, int fieldW, int fieldH, float maskMode, float lumaKey,
             int x, int y);
// One blur pass at texel (x, y) of `src`; dir in uv units.
Texel blurAt(const Texture& src, float dirX, float dirY, float passIndex, int x, int y);
// Mask smoothing of one texel.
Texel smoothingOf(const Texel& cur, const Texel& prev, float amin, float warm);

struct MotionUniforms {
  float maxU = 1, maxV = 1;
  float sens = 0.6f, decay = 0.92f, warm = 1;
};
Texel motionAt(const Texture& input, const Texture& prev, const MotionUniforms& u, int x, int y);

struct PhysicsUniforms {
  float dt = 1.0f / 60.0f, warm = 1, inertia = 1;
};
struct PhysicsTexels {
  Texel phys;       // body velocity, displacement
  Texel companion;  // spring velocity, mask g, mask a
};
// Both halves of the physics state at field texel (x, y); all three textures share a size.
PhysicsTexels physicsAt(const Texture& field, const Texture& phys, const Texture& physV, const PhysicsUniforms& u,
                        int x, int y);
Texel inertiaFilterAt(const Texture& phys, float aspYX, int x, int y);

Texel stabiliserOf(const Texel& input, const Texel& prev, float amin, float warm);

struct RevealUniforms {
  float thr = 0.074f, decay = 0.92f, warm = 1;
};
Texel revealAt(const Texture& cur, const Texture& prev, const Texture& hist, const RevealUniforms& u, int x, int y);

}  // namespace fieldref
