// The composite's screen tiles on real GL: the tile lists hold every piece a pixel of the tile
// needs, and the tiled composite draws what the composite visiting every piece draws, for
// every material. The piece pass's table holds each piece's values from the formulas, and
// each material's own composite, reading that table, draws what the composite draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "debris/debris_frame.h"
#include "debris/program_texts.h"
#include "debris/materials.h"
#include "debris/screen_tiles.h"
#include "glsl_texts.h"
#include "gl_test_env.h"
#include "host/host_gl.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "reference/debris_reference.h"
#include "pass/texture_units.h"

namespace {

using ref::DebrisPiece;
constexpr int kPieces = debris::kDebrisPieces;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPtime = 1.25f;
// Not a multiple of the tile size: the last column and row of tiles are partial.
constexpr int kW = 200, kH = 120;
constexpr float kAspect = static_cast<float>(kW) / static_cast<float>(kH);
constexpr int kTilesAcross = (kW + 15) / 16, kTilesUp = (kH + 15) / 16;

kit::RenderTarget floatTexture(int w, int h, const std::function<std::array<float, 4>(int, int)>& f) {
  kit::RenderTarget t;
  EXPECT_TRUE(t.create(w, h, GL_RGBA32F));
  std::vector<float> data(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<float, 4> c = f(x, y);
      std::copy(c.begin(), c.end(), &data[(static_cast<std::size_t>(y) * w + x) * 4]);
    }
  glBindTexture(GL_TEXTURE_2D, t.texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, data.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

std::vector<float> readBack(unsigned fbo, int w, int h) {
  std::vector<float> out(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return out;
}

void bindUnits(const std::vector<unsigned>& textures) {
  for (std::size_t u = 0; u < textures.size(); ++u) {
    glActiveTexture(GL_TEXTURE0 + static_cast<unsigned>(u));
    glBindTexture(GL_TEXTURE_2D, textures[u]);
  }
  glActiveTexture(GL_TEXTURE0);
}

void unbindUnits() { bindUnits(std::vector<unsigned>(8, 0u)); }

using Table = std::vector<std::uint32_t>;

bool listed(const Table& table, int tx, int ty, int piece) {
  return (table[(static_cast<std::size_t>(ty) * kTilesAcross + tx) * 4 + piece / 32] >> (piece % 32)) & 1u;
}

Table tableOf(const debris::ScreenTiles& tiles) {
  Table out(static_cast<std::size_t>(kTilesAcross) * kTilesUp * 4);
  glBindTexture(GL_TEXTURE_2D, tiles.table().texture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, out.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return out;
}

// The composite's projection and reach of a piece, in frame heights, transcribed.
struct Reach {
  float cx, cy, ext, sz0;
};

Reach reachOf(const DebrisPiece& p, const debris::MaterialRow& m) {
  const float persp = 2.0f / std::max(2.0f + p.z, 0.35f);
  const float cx = 0.5f * kAspect + (p.posX * kAspect - 0.5f * kAspect) * persp;
  const float cy = 0.5f + (p.posY - 0.5f) * persp;
  const float spd = std::hypot(p.velX * kAspect * persp, p.velY * persp);
  const float sz0 = p.size * persp;
  const float ext = sz0 * (1.0f + m.mStretch * spd * 8.0f) * (1.0f + m.mExpand) * 1.7f + m.mFlutA * 0.2f +
                    spd * kDt * 1.5f;
  return {cx, cy, ext, sz0};
}

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Where a piece can show, transcribed: the points within a radius of a segment along its
// path (from a, by ab) outside which its mask stays below the composite's cut, from bounds
// of the material's shape (squeezed along the path by the shutter) and of the end-of-life
// blob. Light, whose halo reaches as far as the piece does, keeps its reach.
struct Capsule {
  float ax, ay, abx, aby, r2;
};

Capsule showCapsuleOf(const DebrisPiece& p, const debris::MaterialRow& m, const Reach& r, bool drawn) {
  if (m.mShape == debris::Shape::Glint) return {r.cx, r.cy, 0.0f, 0.0f, drawn ? r.ext * r.ext : -1.0f};
  const float persp = 2.0f / std::max(2.0f + p.z, 0.35f);
  const float vx = p.velX * kAspect * persp, vy = p.velY * persp;
  const float spd = std::hypot(vx, vy);
  const bool moving = spd > 0.0001f;
  const float age = (1.0f - p.life) * m.mLife;
  const float endB = 1.0f - smoothstep(0.0f, 0.5f, p.life);
  const float sz = r.sz0 * (1.0f + m.mExpand * (1.0f - p.life)) * (1.0f + 0.35f * endB);
  const float blurLen = spd * kDt * 0.5f / std::max(sz, 0.0001f);
  float cx = r.cx + m.mFlutA / std::max(m.mFlutW, 0.001f) * std::sin(m.mFlutW * age + p.sd) * persp, cy = r.cy;
  if (m.mQuant > 0.5f) {
    const float q = std::max(sz, 0.004f);
    cx = (std::floor(r.cx / q) + 0.5f) * q, cy = (std::floor(r.cy / q) + 0.5f) * q;
  }
  float ex = moving ? vx / spd : 0.0f, ey = moving ? vy / spd : 0.0f;
  const bool drop = m.mShape == debris::Shape::Drop, spark = m.mShape == debris::Shape::Spark;
  const float squeeze = drop || spark || m.mQuant > 0.5f ? 0.0f : blurLen;
  const float radii[debris::kShapeCount] = {0.94f, 0.82f, 1.0847f, 1.0f, 2.47f, 0.0f, 1.24f, 1.0f, 0.99f};
  const float radius = radii[static_cast<int>(m.mShape)];
  float from = -squeeze * radius, to = squeeze * radius;
  if (drop) {
    if (!moving) ex = 0.0f, ey = -1.0f;
    to = 8.0f * m.mStretch * spd + blurLen, from = -to;
  } else if (spark) {
    if (!moving) ex = 0.0f, ey = 1.0f;
    const float len = 1.0f + 14.0f * m.mStretch * spd + blurLen;
    from = -len, to = 0.3f * len;
  }
  const float fade = (1.0f - 0.85f * endB) * (1.0f - 0.35f * std::clamp(0.35f * std::fabs(p.z), 0.0f, 0.6f)) *
                     smoothstep(0.0f, 0.3f, p.life) / (1.0f + 0.3f * blurLen);
  const float k = 0.35f * 0.85f * endB * fade / 0.0008f;
  const float blob = k > 1.0f ? std::sqrt(std::log(k) / 1.6f) : 0.0f;
  from = std::min(from, -squeeze * blob), to = std::max(to, squeeze * blob);
  const float outer = 1.01f * std::max(radius, blob) * sz;
  return {cx + from * sz * ex, cy + from * sz * ey, (to - from) * sz * ex, (to - from) * sz * ey, outer * outer};
}

// Whether the composite draws piece idx this frame: Digital leaves out a piece for whole
// 1/15 s steps at random. `sure` is false where the hash's rounding may differ from the
// driver's right at the cut.
struct Drawn {
  bool drawn, sure;
};

Drawn drawnThisFrame(const DebrisPiece& p, const debris::MaterialRow& m, int idx) {
  const float gap = ref::debrisHash(static_cast<float>(idx), std::floor(15.0f * kPtime));
  const bool digital = m.mShape == debris::Shape::Digital;
  return {p.life > 0.0f && !(digital && gap < 0.18f), !digital || std::fabs(gap - 0.18f) > 1e-3f};
}

// Distance from (x, y) to the capsule's segment.
float segmentDistance(float x, float y, const Capsule& c) {
  const float dx = x - c.ax, dy = y - c.ay;
  const float len2 = c.abx * c.abx + c.aby * c.aby;
  const float t = len2 > 0.0f ? std::clamp((dx * c.abx + dy * c.aby) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(dx - t * c.abx, dy - t * c.aby);
}

// A failing comparison leaves both pictures for a look.
void writeFailureImages(const std::string& name, const std::vector<float>& actual, const std::vector<float>& expected) {
  host::Image a = host::Image::filled(kW, kH, 0, 0, 0, 0), e = a;
  std::copy(actual.begin(), actual.end(), a.rgba.begin());
  std::copy(expected.begin(), expected.end(), e.rgba.begin());
  testenv::writeFailureImages("debris_tiles", name, {{"actual", &a}, {"expected", &e}});
}

class DebrisTilesGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testenv::context();
    ASSERT_TRUE(kit::ensureGlLoaded());
    ASSERT_TRUE(quad_.create());
    ASSERT_TRUE(everyPiece_.compile(glsl::pass_quad_vertex, debris::compositeText()));
    ASSERT_TRUE(tiled_.compile(glsl::debris_tile_vertex, debris::compositeText()));
    ASSERT_TRUE(tiles_.ready());
    ASSERT_TRUE(piecePass_.compile(glsl::pass_quad_vertex, debris::pieceTableText()));
    for (int row = 0; row < debris::kMaterialRowCount; ++row)
      ASSERT_TRUE(ownComposite_[row].compile(glsl::debris_tile_vertex, debris::compositeTextForRow(row))) << row;
  }
  static void TearDownTestSuite() {
    glUseProgram(0);  // the suites after this one share the context
    everyPiece_.release();
    tiled_.release();
    piecePass_.release();
    for (auto& p : ownComposite_) p.release();
    tiles_.release();
    quad_.release();
  }

  ~DebrisTilesGl() override {
    for (auto& s : state_) s.release();
  }

  void upload(std::vector<DebrisPiece> pieces) {
    pieces.resize(kPieces);
    for (int st = 0; st < 4; ++st) {
      state_[st] = floatTexture(kPieces, 1, [&](int x, int) {
        const float* v = &pieces[static_cast<std::size_t>(x)].posX + st * 4;
        return std::array<float, 4>{v[0], v[1], v[2], v[3]};
      });
    }
  }

  // What the lists are made from: `pieces`, the piece pass's table.
  static debris::TileListInputs inputs(const kit::RenderTarget& pieces) {
    debris::TileListInputs in;
    in.pieceTable = pieces.texture();
    in.aspect = kAspect;
    return in;
  }

  // The piece pass's table of the uploaded pieces.
  kit::RenderTarget pieceTable(int row) {
    const debris::MaterialRow& m = debris::kMaterialRows[row];
    kit::RenderTarget table;
    EXPECT_TRUE(table.create(kPieces, debris::kPieceTableRows, GL_RGBA32F));
    piecePass_.use();
    for (int s = 0; s < 4; ++s) piecePass_.setInt(("s" + std::to_string(s) + "Tex").c_str(), s);
    piecePass_.setFloat("lastDt", kDt);
    piecePass_.setFloat("aspect", kAspect);
    piecePass_.setFloat("ptime", kPtime);
    for (const auto& u : debris::kCompositeMaterialFloats) piecePass_.setFloat(u.name, m.*(u.member));
    piecePass_.setInt("mShape", static_cast<int>(m.mShape));
    bindUnits({state_[0].texture(), state_[1].texture(), state_[2].texture(), state_[3].texture()});
    glBindFramebuffer(GL_FRAMEBUFFER, table.framebuffer());
    glViewport(0, 0, kPieces, debris::kPieceTableRows);
    quad_.draw();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    unbindUnits();
    return table;
  }

  // The composite of the uploaded pieces over `fx`: visiting every piece on a full-screen
  // quad (`how` 0), through the tile lists (1), tile by tile without lists (2), or with the
  // material's own program through the lists and the piece table (3).
  std::vector<float> composite(int row, const kit::RenderTarget& fx, const kit::RenderTarget& atlas, int how) {
    kit::RenderTarget out;
    EXPECT_TRUE(out.create(kW, kH, GL_RGBA32F));
    kit::RenderTarget table;
    if (how == 1 || how == 3) table = pieceTable(row);
    kit::Program& p = how == 0 ? everyPiece_ : how == 3 ? ownComposite_[row] : tiled_;
    const bool useLists = (how == 1 || how == 3) && tiles_.list(kW, kH, quad_, inputs(table));
    const debris::MaterialRow& m = debris::kMaterialRows[row];
    p.use();
    const char* samplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex"};
    for (int u = 0; u < 6; ++u) p.setInt(samplers[u], u);
    p.setFloat("lastDt", kDt);
    p.setFloat("aspect", kAspect);
    p.setFloat("ptime", kPtime);
    for (const auto& u : debris::kCompositeMaterialFloats) p.setFloat(u.name, m.*(u.member));
    p.setInt("mShape", static_cast<int>(m.mShape));
    p.setInt("pieceTex", 7);
    tiles_.setCompositeUniforms(p, kW, kH, useLists);
    bindUnits({fx.texture(), atlas.texture(), state_[0].texture(), state_[1].texture(), state_[2].texture(),
               state_[3].texture(), 0u, table.texture()});
    if (how == 0) {
      // No tile lists, but the integer sampler may not share a unit with the float ones.
      pass::bindInputs(p, {{pass::units::kTileTex, 0u}});
      glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer());
      glViewport(0, 0, kW, kH);
      quad_.draw();
    } else {
      tiles_.draw(p, {}, quad_, out.framebuffer(), {0, 0, kW, kH}, useLists);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    unbindUnits();
    std::vector<float> px = readBack(out.framebuffer(), kW, kH);
    out.release();
    table.release();
    return px;
  }

  static kit::Quad quad_;
  static kit::Program everyPiece_, tiled_, piecePass_;
  static std::array<kit::Program, debris::kMaterialRowCount> ownComposite_;
  static debris::ScreenTiles tiles_;
  std::array<kit::RenderTarget, 4> state_;
};

kit::Quad DebrisTilesGl::quad_;
kit::Program DebrisTilesGl::everyPiece_;
kit::Program DebrisTilesGl::tiled_;
kit::Program DebrisTilesGl::piecePass_;
std::array<kit::Program, debris::kMaterialRowCount> DebrisTilesGl::ownComposite_;
debris::ScreenTiles DebrisTilesGl::tiles_;

DebrisPiece piece(float x, float y, float size) {
  DebrisPiece p;
  p.posX = x, p.posY = y, p.size = size;
  p.life = 1.0f, p.lifeS = 1.0f;
  return p;
}

// Pieces of every size, speed and depth over the frame, a sixth of them resting near the
// floor, a few dead or just dead (life below 0.001).
std::vector<DebrisPiece> mixedPieces() {
  std::vector<DebrisPiece> pieces;
  for (int i = 0; i < kPieces; ++i) {
    const float fi = static_cast<float>(i);
    DebrisPiece p;
    p.posX = ref::debrisHash(fi, 1.0f) * 0.6f + 0.3f;
    p.posY = i % 6 == 0 ? 0.02f + 0.1f * ref::debrisHash(fi, 8.0f) : ref::debrisHash(fi, 2.0f) * 0.7f + 0.25f;
    p.velX = (ref::debrisHash(fi, 3.0f) - 0.5f) * 4.0f, p.velY = (ref::debrisHash(fi, 4.0f) - 0.5f) * 4.0f;
    p.life = i % 17 == 0 ? 0.0005f : ref::debrisHash(fi, 5.0f) * 1.1f - 0.1f;
    p.ang = fi, p.size = 0.003f + 0.03f * ref::debrisHash(fi, 6.0f), p.sd = fi * 1.01f, p.lifeS = 1.0f;
    p.z = ref::debrisHash(fi, 7.0f) * 2.0f - 1.0f, p.tilt = fi * 0.7f;
    pieces.push_back(p);
  }
  return pieces;
}

TEST_F(DebrisTilesGl, EveryPixelFindsThePiecesItNeedsInItsTilesList) {
  const std::vector<DebrisPiece> pieces = mixedPieces();
  upload(pieces);
  for (int row = 0; row < debris::kMaterialRowCount; ++row) {
    const debris::MaterialRow& m = debris::kMaterialRows[row];
    kit::RenderTarget pieceValues = pieceTable(row);
    ASSERT_TRUE(tiles_.list(kW, kH, quad_, inputs(pieceValues)));
    pieceValues.release();
    const Table table = tableOf(tiles_);
    int missing = 0, needless = 0, listings = 0;
    for (int idx = 0; idx < kPieces; ++idx) {
      const DebrisPiece& p = pieces[static_cast<std::size_t>(idx)];
      const Reach r = reachOf(p, m);
      const Drawn drawn = drawnThisFrame(p, m, idx);
      const Capsule show = showCapsuleOf(p, m, r, drawn.drawn);
      const float showR = std::sqrt(std::max(show.r2, 0.0f));
      // Where the hash may round either way, either answer is sound.
      const bool surelyDrawn = drawn.drawn && drawn.sure, maybeDrawn = drawn.drawn || !drawn.sure;
      const float hgt = p.posY - debris::kFloorLine;
      for (int ty = 0; ty < kTilesUp; ++ty)
        for (int tx = 0; tx < kTilesAcross; ++tx) {
          // What the composite does with this piece at each pixel of the tile: draw it when
          // it is alive, within reach and where it can show, shade the floor below it.
          bool needed = false, nearly = false;
          for (int y = 16 * ty; y < std::min(16 * ty + 16, kH); ++y)
            for (int x = 16 * tx; x < std::min(16 * tx + 16, kW); ++x) {
              const float u = (static_cast<float>(x) + 0.5f) / kW, v = (static_cast<float>(y) + 0.5f) / kH;
              const float dx = u * kAspect - r.cx, dy = v - r.cy;
              const float d = std::sqrt(dx * dx + dy * dy);
              const float sy = (v - debris::kFloorLine) * debris::kShadowSqueeze;
              const bool shades = v < debris::kShadowBand && hgt < debris::kShadowHeight && p.life >= 0.001f;
              auto shadow = [&](float sx, float sv) {
                return shades ? 0.5f * std::exp(-(sx * sx + sv * sv) / std::max(2.0f * r.sz0 * r.sz0, 1e-6f) -
                                                debris::kShadowFalloff * std::max(hgt, 0.0f))
                              : 0.0f;
              };
              const float ds = segmentDistance(u * kAspect, v, show);
              needed = needed || (surelyDrawn && d <= r.ext && ds <= showR) || shadow(dx, sy) > 1e-7f;
              // Within a pixel of the reach and of where it shows, or of a shadow at the cut:
              // either answer is sound.
              const float px = 1.0f / kH;
              nearly = nearly || (maybeDrawn && d <= r.ext + 1.5f * px && ds <= showR + 1.5f * px) ||
                       shadow(std::max(std::fabs(dx) - px, 0.0f),
                              std::max(std::fabs(sy) - debris::kShadowSqueeze * px, 0.0f)) > 1e-9f;
            }
          const bool in = listed(table, tx, ty, idx);
          listings += in ? 1 : 0;
          if (needed && !in) {
            ++missing;
            ADD_FAILURE() << "row " << row << ": piece " << idx << " missing from tile " << tx << "," << ty;
          }
          needless += in && !nearly ? 1 : 0;
        }
    }
    EXPECT_EQ(missing, 0) << "row " << row;
    // The lists are tight: a piece is listed only where a pixel needs it, up to a pixel's
    // margin at the rims of its reach and of where it shows.
    EXPECT_EQ(needless, 0) << "row " << row;
    EXPECT_GT(listings, 0) << "row " << row;
  }
}

TEST_F(DebrisTilesGl, TheFloorTilesListEveryPieceWhoseShadowFallsThere) {
  // Sand dust (row 8): no stretch, expansion or flutter, so still pieces reach 1.7 x their size.
  const float size = 0.02f;
  const DebrisPiece high = piece(0.5f, 0.7f, size);  // far above the shadow band
  const DebrisPiece low = piece(0.2f, 0.06f, size);  // 0.03 above the floor line
  DebrisPiece dead = low;
  dead.posX = 0.8f, dead.life = 0.0f;
  upload({high, low, dead});
  kit::RenderTarget pieceValues = pieceTable(8);
  ASSERT_TRUE(tiles_.list(kW, kH, quad_, inputs(pieceValues)));
  pieceValues.release();
  const Table table = tableOf(tiles_);
  // The shadow spreads wider than the piece: the next tile begins 8 pixels (0.067 frame
  // heights) from the centre, beyond the reach of 0.034, where the shadow is still
  // 0.5 * exp(-0.067^2 / (2 size^2) - 12 * 0.03) = 0.001.
  const int centreTile = static_cast<int>(0.2f * kW) / 16;
  EXPECT_TRUE(listed(table, centreTile, 0, 1));
  EXPECT_TRUE(listed(table, centreTile + 1, 0, 1));
  EXPECT_TRUE(listed(table, centreTile - 1, 0, 1));
  // Only the bottom row of tiles reaches into the bottom 8 % (9.6 of 120 pixels); above it
  // only the reach counts, which ends at 0.06 + 0.034 (row 0 of 16 pixels at 120).
  for (int tx = 0; tx < kTilesAcross; ++tx) {
    for (int ty = 1; ty < kTilesUp; ++ty) EXPECT_FALSE(listed(table, tx, ty, 1)) << tx << "," << ty;
    for (int ty = 0; ty < kTilesUp; ++ty) EXPECT_FALSE(listed(table, tx, ty, 2)) << "dead piece " << tx << "," << ty;
  }
  // The piece above the band casts nothing there.
  for (int tx = 0; tx < kTilesAcross; ++tx) EXPECT_FALSE(listed(table, tx, 0, 0)) << tx;
}

// An effect picture fading in from the left, and an atlas of colour ramps.
kit::RenderTarget effectPicture() {
  return floatTexture(64, 64, [](int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / 64.0f, v = (static_cast<float>(y) + 0.5f) / 64.0f;
    const float a = std::clamp(1.6f * u - 0.3f, 0.0f, 1.0f);
    return std::array<float, 4>{a * v, a * 0.5f, a * (1.0f - v), a};
  });
}

kit::RenderTarget atlasPicture() {
  constexpr int w = debris::kDebrisAtlasWidth, h = debris::kDebrisAtlasHeight;
  return floatTexture(w, h, [](int x, int y) {
    return std::array<float, 4>{static_cast<float>(x) / static_cast<float>(w),
                                static_cast<float>(y) / static_cast<float>(h), 0.9f, 1.0f};
  });
}

TEST_F(DebrisTilesGl, TiledCompositeDrawsWhatVisitingEveryPieceDraws) {
  kit::RenderTarget fx = effectPicture();
  kit::RenderTarget atlas = atlasPicture();
  const std::vector<DebrisPiece> pieces = mixedPieces();
  upload(pieces);
  for (int row = 0; row < debris::kMaterialRowCount; ++row) {
    const std::vector<float> want = composite(row, fx, atlas, 0);
    const std::vector<float> tiled = composite(row, fx, atlas, 1);
    const std::vector<float> unlisted = composite(row, fx, atlas, 2);
    float worst = 0.0f, worstUnlisted = 0.0f;
    std::size_t at = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      const float d = std::fabs(tiled[k] - want[k]);
      if (d > worst) worst = d, at = k / 4;
      worstUnlisted = std::max(worstUnlisted, std::fabs(unlisted[k] - want[k]));
    }
    // The tile quads interpolate uv with a rounding of their own; what that moves stays far
    // below an 8-bit level, where a piece left out would change the picture by tenths.
    EXPECT_LT(worst, 1e-3f) << "row " << row << " at " << at % kW << "," << at / kW;
    EXPECT_LT(worstUnlisted, 1e-3f) << "row " << row;
    if (worst >= 1e-3f) writeFailureImages("row" + std::to_string(row), tiled, want);
  }
  // Most tiles are quiet here: only the plain program drew them.
  kit::RenderTarget pieceValues = pieceTable(0);
  ASSERT_TRUE(tiles_.list(kW, kH, quad_, inputs(pieceValues)));
  pieceValues.release();
  const Table table = tableOf(tiles_);
  int quiet = 0;
  for (std::size_t t = 0; t < table.size(); t += 4) quiet += table[t] == 0 && table[t + 1] == 0 && table[t + 2] == 0;
  EXPECT_GT(quiet, 0);
  fx.release();
  atlas.release();
}

TEST_F(DebrisTilesGl, ThePieceTableHoldsEachPiecesValuesFromTheFormulas) {
  const std::vector<DebrisPiece> pieces = mixedPieces();
  upload(pieces);
  auto close = [](float got, float want, float tol) { return std::fabs(got - want) <= tol * (1.0f + std::fabs(want)); };
  for (int row = 0; row < debris::kMaterialRowCount; ++row) {
    const debris::MaterialRow& m = debris::kMaterialRows[row];
    kit::RenderTarget table = pieceTable(row);
    const std::vector<float> px = readBack(table.framebuffer(), kPieces, debris::kPieceTableRows);
    table.release();
    for (int idx = 0; idx < kPieces; ++idx) {
      const DebrisPiece& p = pieces[static_cast<std::size_t>(idx)];
      auto texel = [&](int k) { return &px[(static_cast<std::size_t>(k) * kPieces + idx) * 4]; };
      const Reach r = reachOf(p, m);
      const float persp = 2.0f / std::max(2.0f + p.z, 0.35f);
      const float vx = p.velX * kAspect * persp, vy = p.velY * persp;
      const Drawn d = drawnThisFrame(p, m, idx);
      const bool drawn = d.drawn;
      const float hgt = p.posY - debris::kFloorLine;
      const float alive = p.life >= 0.001f ? 1.0f : 0.0f;
      const Capsule show = showCapsuleOf(p, m, r, drawn);
      const float want[debris::kPieceTableRows][4] = {
          {show.ax, show.ay, show.abx, show.aby},
          {r.cx, r.cy, drawn ? r.ext * r.ext : -1.0f, show.r2},
          {hgt < debris::kShadowHeight ? std::exp(-debris::kShadowFalloff * std::max(hgt, 0.0f)) * alive * 0.5f
                                       : 0.0f,
           std::max(2.0f * r.sz0 * r.sz0, 1e-6f), persp, std::hypot(vx, vy)},
          {r.sz0, p.z, p.posY, p.sd},
          {vx, vy, p.tilt, 0.0f},
          {p.life, p.grav, p.ang, p.spin}};
      for (int k = 0; k < debris::kPieceTableRows; ++k)
        for (int c = 0; c < 4; ++c) {
          if (k == 1 && c >= 2 && !d.sure) continue;
          // Float maths on both sides; the driver's exp and sqrt differ from libm's in the last places.
          EXPECT_TRUE(close(texel(k)[c], want[k][c], 1e-5f))
              << "row " << row << " piece " << idx << " texel " << k << "." << c << ": " << texel(k)[c] << " vs "
              << want[k][c];
        }
    }
  }
}

TEST_F(DebrisTilesGl, EachMaterialsOwnProgramDrawsWhatTheCompositeDraws) {
  kit::RenderTarget fx = effectPicture();
  kit::RenderTarget atlas = atlasPicture();
  // The mixed pieces, and the same four times as big, whose edges span many pixels: the
  // own program leaves out a piece where its mask cannot show.
  std::vector<DebrisPiece> large = mixedPieces();
  for (DebrisPiece& p : large) p.size *= 4.0f;
  for (const std::string set : {"mixed", "large"}) {
    upload(set == "large" ? large : mixedPieces());
    for (int row = 0; row < debris::kMaterialRowCount; ++row) {
      const std::vector<float> want = composite(row, fx, atlas, 0);
      const std::vector<float> own = composite(row, fx, atlas, 3);
      float worst = 0.0f;
      std::size_t at = 0;
      for (std::size_t k = 0; k < want.size(); ++k) {
        const float d = std::fabs(own[k] - want[k]);
        if (d > worst) worst = d, at = k / 4;
      }
      // The same formulas, some of their constant terms folded by the compiler: what that
      // moves stays far below an 8-bit level.
      EXPECT_LT(worst, 1e-3f) << set << " row " << row << " at " << at % kW << "," << at / kW;
      if (worst >= 1e-3f) writeFailureImages("own_" + set + "_row" + std::to_string(row), own, want);
    }
  }
  fx.release();
  atlas.release();
}

}  // namespace
