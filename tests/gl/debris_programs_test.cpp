// The three debris programs on real GL, driven directly with made-up state and fields:
// results read back from float targets and compared with the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debris/debris_frame.h"
#include "debris/materials.h"
#include "debris/program_texts.h"
#include "debris/screen_tiles.h"
#include "glsl_texts.h"
#include "gl_test_env.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "pass/draw_pass.h"
#include "reference/debris_reference.h"
#include "pass/texture_units.h"

namespace {

using ref::DebrisPiece;
// Both the state textures and every read-back piece vector hold this many pieces, one texel per
// piece.
constexpr int kPieces = debris::kDebrisPieces;
constexpr int kAtlasW = debris::kDebrisAtlasWidth, kAtlasH = debris::kDebrisAtlasHeight;
// One frame at 60 frames per second, the default time step of SimSettings.
constexpr float kDt = 1.0f / 60.0f;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
using Field = std::function<Rgba(float u, float v)>;

// A float texture filled from a function of the texel centre.
kit::RenderTarget makeTexture(int w, int h, const Field& f) {
  kit::RenderTarget t;
  EXPECT_TRUE(t.create(w, h, GL_RGBA32F));
  std::vector<float> data(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = f((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                       (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
      // Tightly packed RGBA floats, row-major, matching the GL_RGBA / GL_FLOAT upload below.
      float* p = &data[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  glBindTexture(GL_TEXTURE_2D, t.texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, data.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// Reads the whole target as RGBA floats in the same row-major, bottom-first order that makeTexture
// writes.
std::vector<float> readBack(const kit::RenderTarget& t) {
  std::vector<float> out(static_cast<std::size_t>(t.width()) * t.height() * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer());
  glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_FLOAT, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return out;
}

void bindUnit(unsigned unit, unsigned texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Clears all eight units the simulation uses and leaves unit 0 active, so later plain binds do not
// land on a stray unit.
void unbindUnits() {
  for (unsigned u = 0; u < 8; ++u) bindUnit(u, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Four 96 x 1 state textures.
struct State {
  // The 16 floats of a piece split four per stage. Stage 0 holds position and velocity; stage 1
  // life, grav, ang and spin; stage 2 size, sd, spawned and lifeS; stage 3 z, vz, tilt and tspd.
  std::array<kit::RenderTarget, 4> stages;
  void release() {
    for (auto& s : stages) s.release();
  }
};

// Pads the given pieces with default pieces up to kPieces, so callers may pass just the few they
// test.
State upload(const std::vector<DebrisPiece>& pieces) {
  State s;
  std::vector<DebrisPiece> all(pieces);
  all.resize(kPieces);
  for (int st = 0; st < 4; ++st)
    s.stages[st] = makeTexture(kPieces, 1, [&](float u, float) {
      // u is (i + 0.5) / kPieces, so u * kPieces truncates back to i.
      const DebrisPiece& p = all[static_cast<std::size_t>(u * kPieces)];
      // Treats the fields from posX on as 16 consecutive floats, taking floats 4 st to 4 st + 3.
      const float* v = &p.posX + st * 4;
      return Rgba{v[0], v[1], v[2], v[3]};
    });
  return s;
}

// The inverse of upload: texel i of stage st fills floats 4 st to 4 st + 3 of piece i.
std::vector<DebrisPiece> download(const State& s) {
  std::vector<DebrisPiece> out(kPieces);
  for (int st = 0; st < 4; ++st) {
    const std::vector<float> px = readBack(s.stages[st]);
    for (int i = 0; i < kPieces; ++i)
      for (int c = 0; c < 4; ++c) (&out[i].posX)[st * 4 + c] = px[static_cast<std::size_t>(i) * 4 + c];
  }
  return out;
}

// row is the material. collide scales its mCollide, and ground is passed as mFloor. The remaining
// values go straight to uniforms of the same name.
struct SimSettings {
  debris::MaterialRow row = debris::kMaterialRows[1];
  float collide = 1, ground = 1, dt = kDt, amount = 1, inertia = 1, seed = 1, aspect = 1;
  bool useMotion = false;
};

class DebrisProgramsGl : public ::testing::Test {
 protected:
  // Runs once per suite. The context must exist before the loader, and the loader before any GL
  // object is made. The quad and the three programs are shared by every test.
  static void SetUpTestSuite() {
    testenv::context();
    ASSERT_TRUE(kit::ensureGlLoaded());
    ASSERT_TRUE(quad_.create());
    ASSERT_TRUE(sim_.compile(glsl::pass_quad_vertex, debris::simulationText()));
    ASSERT_TRUE(atlas_.compile(glsl::pass_quad_vertex, debris::atlasText()));
    ASSERT_TRUE(composite_.compile(glsl::pass_quad_vertex, debris::compositeText()));
  }
  static void TearDownTestSuite() {
    glUseProgram(0);  // the suites after this one share the context
    sim_.release();
    atlas_.release();
    composite_.release();
    quad_.release();
  }

  // Fields default to a still, fully drawn frame with no subject.
  DebrisProgramsGl() {
    setFx([](float, float) { return Rgba{0.5f, 0.5f, 0.5f, 1.0f}; });
    setMask([](float, float) { return Rgba{}; });
    setPhys([](float, float) { return Rgba{}; });
    setMotion([](float, float) { return Rgba{1, 0, 0, 1}; });
  }
  ~DebrisProgramsGl() override {
    fx_.release();
    mask_.release();
    phys_.release();
    motion_.release();
  }
  void setFx(const Field& f) { fx_ = makeTexture(64, 64, f); }
  void setMask(const Field& f) { mask_ = makeTexture(120, 120, f); }
  void setPhys(const Field& f) { phys_ = makeTexture(64, 64, f); }
  void setMotion(const Field& f) { motion_ = makeTexture(64, 64, f); }

  // Simulates one frame. Uploads the pieces, draws once into each of four fresh stage targets and
  // reads them back. Source and destination are separate textures, so no draw reads what it
  // writes.
  std::vector<DebrisPiece> step(const std::vector<DebrisPiece>& in, const SimSettings& s) {
    State src = upload(in);
    State dst;
    for (auto& t : dst.stages) EXPECT_TRUE(t.create(kPieces, 1, GL_RGBA32F));
    sim_.use();
    const debris::MaterialRow& row = s.row;
    // Sets each material float through its member pointer in the table.
    for (const auto& u : debris::kSimulationMaterialFloats) sim_.setFloat(u.name, row.*(u.member));
    // Set after the table loop, so the scaled value is the one the program ends up with.
    sim_.setFloat("mCollide", row.mCollide * s.collide);
    sim_.setFloat("mFloor", s.ground);
    sim_.setFloat("dt", s.dt);
    sim_.setFloat("amount", s.amount);
    sim_.setFloat("inertia", s.inertia);
    sim_.setFloat("seed", s.seed);
    sim_.setFloat("aspect", s.aspect);
    sim_.setFloat("useMotion", s.useMotion ? 1.0f : 0.0f);
    // Sampler i is unit i, so s3Tex sits on unit 7. That is why stage 3 is bound to unit 7, not 4.
    const char* samplers[] = {"fxTex", "s0Tex", "s1Tex", "s2Tex", "physTex", "fieldTex", "motionTex", "s3Tex"};
    for (int u = 0; u < 8; ++u) sim_.setInt(samplers[u], u);
    bindUnit(0, fx_.texture());
    bindUnit(1, src.stages[0].texture());
    bindUnit(2, src.stages[1].texture());
    bindUnit(3, src.stages[2].texture());
    bindUnit(7, src.stages[3].texture());
    bindUnit(4, phys_.texture());
    bindUnit(5, mask_.texture());
    bindUnit(6, motion_.texture());
    // One pixel per piece, matching the 1-texel-high state targets.
    glViewport(0, 0, kPieces, 1);
    for (int st = 0; st < 4; ++st) {
      glBindFramebuffer(GL_FRAMEBUFFER, dst.stages[st].framebuffer());
      // The same program writes one stage per draw. The stage uniform selects which four floats
      // this pass outputs.
      sim_.setFloat("stage", static_cast<float>(st));
      quad_.draw();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Units are cleared before download and release, so no deleted texture stays bound.
    unbindUnits();
    std::vector<DebrisPiece> out = download(dst);
    src.release();
    dst.release();
    return out;
  }

  static kit::Quad quad_;
  static kit::Program sim_, atlas_, composite_;
  kit::RenderTarget fx_, mask_, phys_, motion_;
};

kit::Quad DebrisProgramsGl::quad_;
kit::Program DebrisProgramsGl::sim_;
kit::Program DebrisProgramsGl::atlas_;
kit::Program DebrisProgramsGl::composite_;

// A mid-life piece with no depth, spin or tilt. Only its position and velocity vary between cases.
DebrisPiece livePiece(float x, float y, float vx, float vy) {
  DebrisPiece p;
  p.posX = x, p.posY = y, p.velX = vx, p.velY = vy;
  p.life = 0.8f, p.grav = 4.9f, p.size = 0.021f, p.lifeS = 1.0f;
  return p;
}

// Builds the reference inputs from the same values step uploads, with mCollide scaled the same
// way, so GPU and reference see one material.
ref::DebrisStepParams paramsOf(const SimSettings& s) {
  ref::DebrisStepParams q;
  q.dt = s.dt;
  q.mTau = s.row.mTau, q.mSizeMin = s.row.mSizeMin, q.mSizeMax = s.row.mSizeMax;
  q.mLife = s.row.mLife, q.mRest = s.row.mRest, q.mFric = s.row.mFric;
  q.mCollide = s.row.mCollide * s.collide;
  q.mFloor = s.ground;
  return q;
}

// Compares all 16 floats in the order the stages store them. The tolerance is 2e-5 plus 2e-5 of
// the expected value's size.
void expectPieceNear(const DebrisPiece& got, const DebrisPiece& want, const std::string& what) {
  const float* g = &got.posX;
  const float* w = &want.posX;
  const char* names[16] = {"pos.x", "pos.y", "vel.x", "vel.y", "life", "grav", "ang", "spin",
                           "size",  "sd",    "spawned", "lifeS", "z",  "vz",   "tilt", "tspd"};
  // Float maths on both sides; exp() of the driver and of libm differ in the last places.
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(g[k], w[k], 2e-5f + 2e-5f * std::fabs(w[k])) << what << ": " << names[k];
}

TEST_F(DebrisProgramsGl, LivePiecesFollowDragFloorWallsDepthAndLife) {
  struct Case {
    const char* what;
    int row;
    float collide, ground;
    DebrisPiece piece;
  };
  auto with = [](DebrisPiece p, const std::function<void(DebrisPiece&)>& f) {
    f(p);
    return p;
  };
  const Case cases[] = {
      {"free flight, middle size", 1, 1, 1, livePiece(0.4f, 0.6f, 0.3f, 0.5f)},
      {"free flight, small piece drags less long", 1, 1, 1,
       with(livePiece(0.4f, 0.6f, 0.3f, 0.5f), [](DebrisPiece& p) { p.size = 0.002f; })},
      {"free flight, big piece", 2, 1, 1,
       with(livePiece(0.4f, 0.6f, -0.3f, 0.1f), [](DebrisPiece& p) { p.size = 0.2f; })},
      {"rising gas", 5, 1, 1, with(livePiece(0.5f, 0.5f, 0.0f, 0.2f), [](DebrisPiece& p) { p.grav = -0.8f; })},
      {"depth, spin and tilt", 0, 1, 1, with(livePiece(0.5f, 0.5f, 0.0f, 0.0f), [](DebrisPiece& p) {
         p.z = 0.5f, p.vz = -1.2f, p.ang = 0.3f, p.spin = 4.0f, p.tilt = 1.0f, p.tspd = 2.0f;
       })},
      {"depth clamp at the camera", 1, 1, 1,
       with(livePiece(0.5f, 0.5f, 0.0f, 0.0f), [](DebrisPiece& p) { p.z = -1.09f, p.vz = -5.0f; })},
      {"floor bounce", 1, 1, 1, with(livePiece(0.3f, 0.04f, 0.4f, -2.0f), [](DebrisPiece& p) {
         p.spin = 3.0f, p.tspd = 2.0f, p.tilt = 2.9f;
       })},
      {"floor settles a slow bounce", 1, 1, 1, livePiece(0.3f, 0.0405f, 0.2f, -0.03f)},
      {"resting piece stays on the floor", 1, 1, 1, livePiece(0.3f, 0.0405f, 0.0f, 0.0f)},
      {"no floor with Ground 0.5", 1, 1, 0.5f, livePiece(0.3f, 0.04f, 0.0f, -2.0f)},
      {"no floor with Collide 0", 1, 0, 1, livePiece(0.3f, 0.04f, 0.0f, -2.0f)},
      {"no floor for a floating piece", 0, 1, 1,
       with(livePiece(0.3f, 0.04f, 0.0f, -2.0f), [](DebrisPiece& p) { p.grav = 0.05f; })},
      {"left wall", 1, 1, 1, livePiece(0.001f, 0.6f, -1.5f, 0.0f)},
      {"right wall", 1, 0.5f, 1, livePiece(0.999f, 0.6f, 1.5f, 0.0f)},
      {"no walls with Collide 0", 1, 0, 1, livePiece(0.001f, 0.6f, -1.5f, 0.0f)},
      {"dies left of the frame", 1, 0, 1, livePiece(-0.199f, 0.6f, -1.5f, 0.0f)},
      {"dies right of the frame", 1, 0, 1, livePiece(1.199f, 0.6f, 1.5f, 0.0f)},
      {"dies below the frame", 1, 0, 1, livePiece(0.5f, -0.199f, 0.0f, -1.0f)},
      {"dies above the frame", 1, 0, 1, with(livePiece(0.5f, 1.349f, 0.0f, 3.0f), [](DebrisPiece& p) { p.grav = 0.0f; })},
      {"no ceiling", 1, 1, 1, with(livePiece(0.5f, 1.3f, 0.0f, 1.0f), [](DebrisPiece& p) { p.grav = 0.0f; })},
      {"life scale", 1, 1, 1, with(livePiece(0.5f, 0.5f, 0.0f, 0.0f), [](DebrisPiece& p) { p.lifeS = 0.6f; })},
      {"unset life scale reads as 1", 1, 1, 1,
       with(livePiece(0.5f, 0.5f, 0.0f, 0.0f), [](DebrisPiece& p) { p.lifeS = 0.05f; })},
      {"last frame of life", 1, 1, 1, with(livePiece(0.5f, 0.5f, 0.0f, 0.0f), [](DebrisPiece& p) { p.life = 0.001f; })},
  };
  // Every case piece goes into each run. Only out[k] is checked against its case; the rest are
  // ignored.
  std::vector<DebrisPiece> in;
  for (const Case& c : cases) in.push_back(c.piece);
  // One material, Collide and Ground per run: run each case in its own frame.
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SimSettings s;
    s.row = debris::kMaterialRows[cases[k].row];
    // No turbulence and amount 0. Spawn chance is amount * 0.6 * mSpawn, so no piece is reborn,
    // and each result is a plain step that the reference can reproduce.
    s.row.mTurb = 0.0f;
    s.collide = cases[k].collide;
    s.ground = cases[k].ground;
    s.amount = 0.0f;
    const std::vector<DebrisPiece> out = step(in, s);
    const DebrisPiece want = ref::advanceLiveDebrisPiece(cases[k].piece, paramsOf(s));
    expectPieceNear(out[k], want, cases[k].what);
  }
}

TEST_F(DebrisProgramsGl, FloorBounceSettlesAndWallsReflect) {
  // The behaviour the reference above encodes, stated directly.
  SimSettings s;
  s.row.mTurb = 0.0f;
  s.amount = 0.0f;
  std::vector<DebrisPiece> in = {livePiece(0.3f, 0.04f, 0.4f, -2.0f), livePiece(0.3f, 0.0405f, 0.2f, -0.03f),
                                 livePiece(0.001f, 0.6f, -1.5f, 0.0f)};
  std::vector<DebrisPiece> out = step(in, s);
  // A piece rests with its centre half its size above the floor line.
  const float fy = debris::kFloorLine + 0.5f * in[0].size;
  EXPECT_FLOAT_EQ(out[0].posY, fy);
  // A fast fall bounces back up. A slow one is settled onto the floor with zero vertical speed.
  EXPECT_GT(out[0].velY, 0.06f);
  EXPECT_FLOAT_EQ(out[1].posY, fy);
  EXPECT_EQ(out[1].velY, 0.0f);
  // The left wall clamps posX to 0 and sends the piece back to +x.
  EXPECT_EQ(out[2].posX, 0.0f);
  EXPECT_GT(out[2].velX, 0.0f);
  // Left alone, a bouncing piece comes to rest on the floor and slides to a stop.
  std::vector<DebrisPiece> cur = {livePiece(0.3f, 0.3f, 0.3f, 0.0f)};
  // mLife 100 and lifeS 1.4 keep the piece alive through all 400 frames, about 6.7 s at 60 Hz.
  cur[0].life = 1.0f;
  cur[0].lifeS = 1.4f;
  s.row.mLife = 100.0f;
  for (int f = 0; f < 400; ++f) cur = step(cur, s);
  EXPECT_GT(cur[0].life, 0.0f);
  EXPECT_FLOAT_EQ(cur[0].posY, fy);
  EXPECT_EQ(cur[0].velY, 0.0f);
  EXPECT_LT(std::fabs(cur[0].velX), 1e-3f);
}

// A body filling the right half: coverage 1 there, the wide soft mask rising into it.
Rgba bodyRightHalf(float u, float) {
  const float inside = u > 0.5f ? 1.0f : 0.0f;
  const float wide = std::clamp(0.5f + (u - 0.5f) * 2.0f, 0.0f, 1.0f);
  return Rgba{inside, std::clamp(0.5f + (u - 0.5f) * 4.0f, 0.0f, 1.0f), wide, 1.0f};
}

TEST_F(DebrisProgramsGl, BodyCollisionPushesPiecesOutAndReflectsThem) {
  setMask(bodyRightHalf);
  struct Case {
    const char* what;
    float collide;
    float life;  // age = (1 - life) * mLife
    float z;
    bool hits;
  };
  // A collision needs a collide strength above 0, a piece old enough and a depth not in front of
  // the body. Each miss case drops one of these.
  const Case cases[] = {{"full collision", 1.0f, 0.8f, 0.0f, true},
                        {"half collision", 0.5f, 0.8f, 0.1f, true},
                        {"too young", 1.0f, 0.99f, 0.0f, false},
                        {"in front of the body", 1.0f, 0.8f, -0.3f, false},
                        {"Collide 0", 0.0f, 0.8f, 0.0f, false}};
  for (const Case& c : cases) {
    SimSettings s;
    s.row.mTurb = 0.0f;
    s.amount = 0.0f;
    s.collide = c.collide;
    // The piece starts inside the body and moves further in along +x. Gravity 0 keeps velY at 0,
    // which isolates the x response.
    DebrisPiece p = livePiece(0.6f, 0.5f, 0.8f, 0.0f);
    p.grav = 0.0f;
    p.life = c.life;
    p.z = c.z;
    const DebrisPiece out = step({p}, s)[0];
    // The reference advances the piece with no body, so it gives the position and velocity the
    // collision then changes.
    const DebrisPiece free = ref::advanceLiveDebrisPiece(p, paramsOf(s));
    if (!c.hits) {
      expectPieceNear(out, free, c.what);
      continue;
    }
    const float mc = s.row.mCollide * c.collide;
    // Moving into the body along -n = +x: the normal part flips and shrinks by restitution.
    EXPECT_NEAR(out.velX, -s.row.mRest * mc * free.velX, 1e-4f) << c.what;
    EXPECT_NEAR(out.velY, 0.0f, 1e-4f) << c.what;
    // Pushed out along n by pen = max((g - 0.5) * 0.03, 0) + 0.004 (g sampled at the new place).
    const float g = std::clamp(0.5f + (free.posX - 0.5f) * 4.0f, 0.0f, 1.0f);
    const float pen = std::max((g - 0.5f) * 0.03f, 0.0f) + 0.004f;
    EXPECT_NEAR(out.posX, free.posX - pen * mc, 2e-4f) << c.what;
    EXPECT_NEAR(out.posY, free.posY, 1e-5f) << c.what;
    EXPECT_GT(out.tspd, 0.0f) << c.what;  // the hit tips it over
  }
}

TEST_F(DebrisProgramsGl, ABodyMovingAwayOnlyPushesOut) {
  setMask(bodyRightHalf);
  // Body speed 2 along +x, faster than the piece's 0.8.
  setPhys([](float, float) { return Rgba{2.0f, 0.0f, 0.0f, 0.0f}; });  // body runs off to +x
  SimSettings s;
  s.row.mTurb = 0.0f;
  s.amount = 0.0f;
  DebrisPiece p = livePiece(0.6f, 0.5f, 0.8f, 0.0f);
  p.grav = 0.0f;
  const DebrisPiece out = step({p}, s)[0];
  const DebrisPiece free = ref::advanceLiveDebrisPiece(p, paramsOf(s));
  // Velocity equals free flight: no reflection.
  EXPECT_NEAR(out.velX, free.velX, 1e-5f);
  // The position is still pushed out past free flight by at least 0.003.
  EXPECT_LT(out.posX, free.posX - 0.003f);
}

// Every piece free, every place a valid place to break off: whether a piece spawns is then
// decided by its chance alone.
TEST_F(DebrisProgramsGl, SpawnChanceFollowsAmountAndNeverPassesPoint95) {
  // Every place is an edge (mask r = 1), and the body moves at 0.6, so only the chance decides a
  // spawn.
  setMask([](float, float) { return Rgba{1.0f, 0.5f, 0.5f, 1.0f}; });
  setPhys([](float, float) { return Rgba{0.6f, 0.0f, 0.0f, 0.0f}; });
  // Default pieces, all free, with nothing alive to skip.
  const std::vector<DebrisPiece> freePieces(kPieces);
  struct Case {
    float amount, mSpawn;
  };
  const Case cases[] = {{1.0f, 3.0f}, {1.0f, 1.6f}, {0.35f, 1.0f}, {0.5f, 2.2f}};
  for (const Case& c : cases) {
    // Capped at 0.95. The cases give 1.8 and 0.96, both capped to 0.95, then 0.21 and 0.66.
    const float chance = std::min(c.amount * 0.6f * c.mSpawn, 0.95f);
    int spawned = 0, tested = 0;
    for (int frame = 1; frame <= 12; ++frame) {
      SimSettings s;
      s.row.mSpawn = c.mSpawn;
      s.amount = c.amount;
      // Steps the seed by 0.61803 per frame, so each frame draws fresh hashes for the same pieces.
      s.seed = static_cast<float>(frame) * 0.61803f + 1.0f;
      const std::vector<DebrisPiece> out = step(freePieces, s);
      for (int i = 0; i < kPieces; ++i) {
        const float h = ref::debrisHash(static_cast<float>(i), s.seed);
        // spawned == 1 and life == 1 must always agree.
        EXPECT_EQ(out[i].spawned == 1.0f, out[i].life == 1.0f);
        if (std::fabs(h - chance) < 0.01f) continue;  // hash rounding may differ near the edge
        ++tested;
        if (out[i].spawned == 1.0f) ++spawned;
        // A piece spawns exactly when its hash falls below the chance.
        EXPECT_EQ(out[i].spawned == 1.0f, h < chance) << "piece " << i << " frame " << frame << " h " << h;
      }
    }
    // Enough pieces over 12 frames to make the spawn share meaningful.
    EXPECT_GT(tested, 1000);
    EXPECT_LE(spawned, tested);
    EXPECT_NEAR(static_cast<float>(spawned) / static_cast<float>(tested), chance, 0.06f);
  }
}

TEST_F(DebrisProgramsGl, NewPiecesTakeTheirValuesFromTheBirthRules) {
  setMask([](float, float) { return Rgba{1.0f, 0.5f, 0.5f, 1.0f}; });
  setPhys([](float, float) { return Rgba{0.6f, 0.0f, 0.0f, 0.0f}; });
  for (int rowIndex : {0, 1, 3, 5, 7}) {
    SimSettings s;
    s.row = debris::kMaterialRows[rowIndex];
    // A non-square aspect checks that spawn velocities and the kick bound account for it.
    s.aspect = 1.5f;
    s.seed = 7.3f;
    const std::vector<DebrisPiece> out = step(std::vector<DebrisPiece>(kPieces), s);
    int born = 0;
    for (const DebrisPiece& p : out) {
      if (p.spawned != 1.0f) {
        EXPECT_EQ(p.life, 0.0f);
        EXPECT_EQ(p.lifeS, 1.0f);  // a never-used piece writes 1.0
        continue;
      }
      ++born;
      // The expected gravity is rebuilt from the piece's own sd. Materials with mG in [0, 0.5)
      // float at 0.02 + 0.12 hx; others get mG * (0.8 + 0.4 hx). At hx = 0.5 that is 0.08, or mG
      // itself.
      const float hx = p.sd / 97.0f;
      const debris::MaterialRow& r = s.row;
      const float grav = (r.mG >= 0.0f && r.mG < 0.5f) ? 0.02f + 0.12f * hx : r.mG * (0.8f + 0.4f * hx);
      EXPECT_NEAR(p.grav, grav, 1e-5f) << rowIndex;
      EXPECT_EQ(p.life, 1.0f);
      EXPECT_EQ(p.z, 0.0f);
      EXPECT_EQ(p.ang, 0.0f);
      EXPECT_EQ(p.tilt, 0.0f);
      EXPECT_GE(p.lifeS, 0.6f);
      EXPECT_LE(p.lifeS, 1.4f);
      // Newborn sizes stay within 0.4 mSizeMin to 2 mSizeMax, plus a float tolerance.
      EXPECT_GE(p.size, 0.4f * r.mSizeMin - 1e-7f);
      EXPECT_LE(p.size, 2.0f * r.mSizeMax + 1e-7f);
      EXPECT_GE(p.posX, 0.0f);
      EXPECT_LE(p.posX, 1.0f);
      EXPECT_GE(p.posY, 0.0f);
      EXPECT_LE(p.posY, 1.0f);
      // The body moves at 1.6 * 0.6 to +x: pieces carry its momentum (0.7..1.3 of the
      // inherited share) plus a kick of at most mPop * 1.4 * 1.5 / sqrt(0.4) + 0.07 * 1.5.
      const float inherited = 0.96f * r.mInherit;
      // 2.1 = 1.4 * 1.5 and 0.105 = 0.07 * 1.5, each divided by the aspect 1.5 and then by
      // sqrt(0.4).
      const float kick = (r.mPop * 2.1f / 1.5f + 0.105f / 1.5f) / std::sqrt(0.4f);
      EXPECT_GT(p.velX, 0.7f * inherited - kick) << rowIndex;
      EXPECT_LT(p.velX, 1.3f * inherited + kick) << rowIndex;
    }
    // Over 20 births per material, so the checks above are not vacuous.
    EXPECT_GT(born, 20) << rowIndex;
  }
}

TEST_F(DebrisProgramsGl, PiecesBreakOnlyFromMovingDrawnEdges) {
  struct Case {
    const char* what;
    Field fx, mask, motion;
    bool useMotion;
    std::function<bool(const DebrisPiece&)> where;
  };
  // edge marks every place as a silhouette edge, drawn makes the effect fully opaque and moving
  // gives full motion.
  const Field edge = [](float, float) { return Rgba{1.0f, 0.5f, 0.5f, 1.0f}; };
  const Field drawn = [](float, float) { return Rgba{0.5f, 0.5f, 0.5f, 1.0f}; };
  const Field moving = [](float, float) { return Rgba{1.0f, 0, 0, 1}; };
  // Each case restricts one field to half the frame: effect alpha, the wide mask or the motion
  // field. Births must then land on the allowed side, within a 0.02 margin of the split.
  const Case cases[] = {
      {"only where the effect drew", [](float u, float) { return Rgba{0, 0, 0, u < 0.5f ? 1.0f : 0.2f}; }, edge,
       moving, false, [](const DebrisPiece& p) { return p.posX < 0.52f; }},
      {"only near the silhouette", drawn,
       [](float, float v) { return Rgba{1.0f, 0.5f, v < 0.5f ? 0.5f : 0.95f, 1.0f}; }, moving, false,
       [](const DebrisPiece& p) { return p.posY < 0.52f; }},
      {"only where it moved", drawn, edge,
       [](float u, float) { return Rgba{u > 0.5f ? 0.8f : 0.1f, 0, 0, 1}; }, true,
       [](const DebrisPiece& p) { return p.posX > 0.48f; }},
      {"motion ignored without a motion field", drawn, edge, [](float, float) { return Rgba{}; }, false,
       [](const DebrisPiece&) { return true; }},
  };
  for (const Case& c : cases) {
    setFx(c.fx);
    setMask(c.mask);
    setMotion(c.motion);
    // Body speed 0.6 everywhere.
    setPhys([](float, float) { return Rgba{0.6f, 0.0f, 0.0f, 0.0f}; });
    int born = 0;
    for (int frame = 1; frame <= 4; ++frame) {
      SimSettings s;
      s.useMotion = c.useMotion;
      s.seed = static_cast<float>(frame) * 0.61803f + 1.0f;
      for (const DebrisPiece& p : step(std::vector<DebrisPiece>(kPieces), s)) {
        if (p.spawned != 1.0f) continue;
        ++born;
        EXPECT_TRUE(c.where(p)) << c.what << " at " << p.posX << ", " << p.posY;
      }
    }
    // Over 40 births across four frames, so the placement checks are not vacuous.
    EXPECT_GT(born, 40) << c.what;
  }
}

TEST_F(DebrisProgramsGl, AStillSubjectShedsOnlyDrips) {
  // Edge everywhere, the wide mask rising upward: every surface faces down. No body speed,
  // and where there is a motion field, no motion in it.
  setMask([](float, float v) { return Rgba{1.0f, 0.5f, 0.5f + 0.6f * (v - 0.5f), 1.0f}; });
  setPhys([](float, float) { return Rgba{}; });
  setMotion([](float, float) { return Rgba{0, 0, 0, 1}; });
  // Each material runs twice: odd runs with the motion field, even runs without.
  for (int run = 0; run < 2 * debris::kMaterialRowCount; ++run) {
    const int rowIndex = run / 2;
    const bool useMotion = run % 2 == 1;
    SCOPED_TRACE(useMotion ? "with a motion field" : "without a motion field");
    int drips = 0, chances = 0;
    for (int frame = 1; frame <= 8; ++frame) {
      SimSettings s;
      s.row = debris::kMaterialRows[rowIndex];
      s.useMotion = useMotion;
      s.seed = static_cast<float>(frame) * 0.61803f + 1.0f;
      // Spawn chance with amount 1, capped at 0.95 as in the spawn test.
      const float chance = std::min(0.6f * s.row.mSpawn, 0.95f);
      const std::vector<DebrisPiece> out = step(std::vector<DebrisPiece>(kPieces), s);
      for (int i = 0; i < kPieces; ++i) {
        // Counts the pieces whose hash gives them a chance. This is the denominator of the drip
        // share.
        if (ref::debrisHash(static_cast<float>(i), s.seed) < chance) ++chances;
        if (out[i].spawned != 1.0f) continue;
        ++drips;
        // A drip starts with no sideways speed, falling at 0.05 and with no depth speed.
        EXPECT_EQ(out[i].velX, 0.0f);
        EXPECT_FLOAT_EQ(out[i].velY, -0.05f);
        EXPECT_EQ(out[i].vz, 0.0f);
      }
    }
    if (debris::kMaterialRows[rowIndex].mDrip > 0.0f) {
      // One piece in four that has its chance takes it (the hash of the drip draw is too
      // sensitive to rounding to predict piece by piece).
      const float share = static_cast<float>(drips) / static_cast<float>(chances);
      EXPECT_GT(share, 0.15f) << rowIndex;
      EXPECT_LT(share, 0.35f) << rowIndex;
    } else {
      EXPECT_EQ(drips, 0) << rowIndex;
    }
  }
}

// The composite over an effect image, with the given pieces; RGBA32F output.
std::vector<float> composite(kit::Program& program, const kit::Quad& quad, const kit::RenderTarget& fx,
                             const kit::RenderTarget& atlas, const std::vector<DebrisPiece>& pieces, int row,
                             int w, int h) {
  State st = upload(pieces);
  kit::RenderTarget out;
  EXPECT_TRUE(out.create(w, h, GL_RGBA32F));
  const debris::MaterialRow& m = debris::kMaterialRows[row];
  program.use();
  const char* samplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex"};
  // Samplers go to units 0 to 5 in array order, matching the binds below: fx on 0, atlas on 1,
  // stages on 2 to 5.
  for (int u = 0; u < 6; ++u) program.setInt(samplers[u], u);
  // No tile lists here (tileScale stays 0: every piece is visited), but the integer sampler
  // may not share a unit with the float ones.
  pass::bindInputs(program, {{pass::units::kTileTex, 0u}});
  program.setFloat("lastDt", kDt);
  program.setFloat("aspect", static_cast<float>(w) / static_cast<float>(h));
  program.setFloat("ptime", 1.25f);
  // Material floats come from the table. The shape is passed as an integer.
  for (const auto& u : debris::kCompositeMaterialFloats) program.setFloat(u.name, m.*(u.member));
  program.setInt("mShape", static_cast<int>(m.mShape));
  bindUnit(0, fx.texture());
  bindUnit(1, atlas.texture());
  for (unsigned s = 0; s < 4; ++s) bindUnit(2 + s, st.stages[s].texture());
  glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer());
  glViewport(0, 0, w, h);
  quad.draw();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  unbindUnits();
  std::vector<float> px = readBack(out);
  out.release();
  st.release();
  return px;
}

// A still piece at full life, size 0.06, at a given depth.
DebrisPiece restingPiece(float x, float y, float z) {
  DebrisPiece p;
  p.posX = x, p.posY = y, p.z = z;
  p.life = 1.0f, p.size = 0.06f, p.lifeS = 1.0f;
  return p;
}

TEST_F(DebrisProgramsGl, FrontPiecesCoverTheEffectAndOthersShowOnlyThroughItsHoles) {
  constexpr int w = 160, h = 90;
  // Effect: opaque red on the left half, nothing on the right half.
  setFx([](float u, float) { return u < 0.5f ? Rgba{1, 0, 0, 1} : Rgba{}; });
  // An all-green atlas, so green in the output means a piece, and red means the effect.
  kit::RenderTarget atlas = makeTexture(kAtlasW, kAtlasH, [](float, float) { return Rgba{0, 1, 0, 1}; });
  // Two pieces at u = 0.25: one in front (z = -0.3), one at depth 0 behind the red. A third at
  // depth 0 sits over the empty right half.
  const std::vector<DebrisPiece> pieces = {restingPiece(0.25f, 0.5f, -0.3f), restingPiece(0.25f, 0.5f, 0.0f),
                                           restingPiece(0.75f, 0.5f, 0.0f)};
  // Maps frame coordinates to a pixel's four floats. Row 0 is the bottom, as glReadPixels returns
  // it.
  auto at = [&](const std::vector<float>& px, float u, float v) {
    const int x = static_cast<int>(u * w), y = static_cast<int>(v * h);
    return &px[(static_cast<std::size_t>(y) * w + x) * 4];
  };
  // Sand dust: a plain disc. Row 8.
  const std::vector<float> behindOnly = composite(composite_, quad_, fx_, atlas, {pieces[1], pieces[2]}, 8, w, h);
  const std::vector<float> withFront = composite(composite_, quad_, fx_, atlas, pieces, 8, w, h);
  // Behind the opaque half: the effect is all that shows.
  const float* hidden = at(behindOnly, 0.25f, 0.5f);
  EXPECT_FLOAT_EQ(hidden[0], 1.0f);
  EXPECT_FLOAT_EQ(hidden[1], 0.0f);
  EXPECT_FLOAT_EQ(hidden[3], 1.0f);
  // Behind the transparent half: the piece shows, green from its atlas tile.
  const float* through = at(behindOnly, 0.75f, 0.5f);
  EXPECT_GT(through[3], 0.9f);
  EXPECT_GT(through[1], 0.2f);
  EXPECT_FLOAT_EQ(through[0], 0.0f);
  // In front (z < -0.05): the piece covers the red. Nearer pieces are drawn away from the
  // frame centre by the perspective factor 2 / (2 + z).
  const float* covering = at(withFront, 0.5f - 0.25f * 2.0f / 1.7f, 0.5f);
  EXPECT_NEAR(covering[3], 1.0f, 1e-6f);
  EXPECT_GT(covering[1], 0.2f);
  EXPECT_LT(covering[0], 0.1f);
  // Far from every piece (and above the shadow band) the effect is unchanged.
  for (float u : {0.05f, 0.45f, 0.55f, 0.95f}) {
    const float* far = at(withFront, u, 0.9f);
    const Rgba want = u < 0.5f ? Rgba{1, 0, 0, 1} : Rgba{};
    EXPECT_FLOAT_EQ(far[0], want.r) << u;
    EXPECT_FLOAT_EQ(far[3], want.a) << u;
  }
  atlas.release();
}

TEST_F(DebrisProgramsGl, TheContactShadowLiesOnlyInTheBottomStripUnderLivePieces) {
  constexpr int w = 160, h = 90;
  setFx([](float, float) { return Rgba{}; });
  kit::RenderTarget atlas = makeTexture(kAtlasW, kAtlasH, [](float, float) { return Rgba{0.5f, 0.5f, 0.5f, 1}; });
  // A small live piece just above the floor, and a dead copy of it further right.
  DebrisPiece nearFloor = restingPiece(0.3f, 0.06f, 0.0f);
  nearFloor.size = 0.02f;
  DebrisPiece dead = nearFloor;
  dead.posX = 0.7f;
  dead.life = 0.0f;
  const std::vector<float> px = composite(composite_, quad_, fx_, atlas, {nearFloor, dead}, 8, w, h);
  auto alphaAt = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; };
  // Columns 48 and 112 of 160.
  const int under = static_cast<int>(0.3f * w), underDead = static_cast<int>(0.7f * w);
  // Floor line at 0.03 of the height: row 2 of 90.
  EXPECT_GT(alphaAt(under, 2), 0.05f);
  EXPECT_EQ(alphaAt(underDead, 2), 0.0f);
  // Column 88 is far from both pieces.
  EXPECT_EQ(alphaAt(under + 40, 2), 0.0f);
  // Above 8 % of the height nothing but the piece itself (which is higher up).
  for (int x = 0; x < w; ++x) EXPECT_EQ(alphaAt(x, 8), 0.0f) << x;

  // A piece big enough for its shadow to reach well above the strip, lying on the floor line:
  // beside its body the shadow stops at the strip's edge (the centres of rows 0..6 of 90 lie
  // below 0.08).
  DebrisPiece wide = restingPiece(0.5f, 0.03f, 0.0f);
  wide.size = 0.25f;
  const std::vector<float> big = composite(composite_, quad_, fx_, atlas, {wide}, 8, w, h);
  auto bigAlpha = [&](int x, int y) { return big[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; };
  // 80 + 27 = column 107.
  const int beside = static_cast<int>(0.5f * w + 0.3f * h);  // 0.3 frame heights right of its centre
  // Row 6's centre, 6.5 / 90 = 0.072, lies inside the strip. Row 7's, 7.5 / 90 = 0.083, does not.
  EXPECT_GT(bigAlpha(beside, 6), 0.05f);
  for (int y = 7; y < 14; ++y) EXPECT_EQ(bigAlpha(beside, y), 0.0f) << "row " << y;
  atlas.release();
}

TEST_F(DebrisProgramsGl, EveryMaterialCompositesToValidPremultipliedColour) {
  constexpr int w = 96, h = 64;
  // Premultiplied effect whose alpha ramps from 0 at u = 0.1875 to 1 at u = 0.8125.
  setFx([](float u, float v) {
    const float a = std::clamp(1.6f * u - 0.3f, 0.0f, 1.0f);
    return Rgba{a * v, a * 0.5f, a * (1.0f - v), a};
  });
  kit::RenderTarget atlas = makeTexture(kAtlasW, kAtlasH, [](float u, float v) { return Rgba{u, v, 0.9f, 1}; });
  // Pieces in front, behind and far, young and dissolving, fast and still, tilted and not.
  std::vector<DebrisPiece> pieces;
  for (int i = 0; i < kPieces; ++i) {
    const float fi = static_cast<float>(i);
    DebrisPiece p;
    p.posX = ref::debrisHash(fi, 1.0f), p.posY = ref::debrisHash(fi, 2.0f) * 1.1f - 0.05f;
    p.velX = (ref::debrisHash(fi, 3.0f) - 0.5f) * 4.0f, p.velY = (ref::debrisHash(fi, 4.0f) - 0.5f) * 4.0f;
    p.life = ref::debrisHash(fi, 5.0f) * 1.1f - 0.1f;
    p.ang = fi, p.size = 0.005f + 0.05f * ref::debrisHash(fi, 6.0f), p.sd = fi * 1.01f, p.lifeS = 1.0f;
    p.z = ref::debrisHash(fi, 7.0f) * 2.0f - 1.0f, p.tilt = fi * 0.7f;
    pieces.push_back(p);
  }
  for (int row = 0; row < debris::kMaterialRowCount; ++row) {
    const std::vector<float> px = composite(composite_, quad_, fx_, atlas, pieces, row, w, h);
    int bad = 0;
    for (std::size_t k = 0; k < px.size(); k += 4) {
      const float a = px[k + 3];
      // Written as a negated range test so NaN, which fails every comparison, is counted too.
      if (!(a >= 0.0f && a <= 1.0f)) ++bad;
      for (int c = 0; c < 3; ++c)
        if (!(px[k + c] >= 0.0f && px[k + c] <= a)) ++bad;
    }
    EXPECT_EQ(bad, 0) << "row " << row;
  }
  atlas.release();
}

TEST_F(DebrisProgramsGl, TheAtlasSnapshotsNewbornPiecesAndKeepsTheOtherTiles) {
  setFx([](float u, float v) { return Rgba{u, v, 0.0f, 1.0f}; });
  kit::RenderTarget prev = makeTexture(kAtlasW, kAtlasH, [](float, float) { return Rgba{0.2f, 0.4f, 0.6f, 0.8f}; });
  std::vector<DebrisPiece> pieces(kPieces);
  const int born = 29;  // column 5, row 2
  pieces[born].posX = 0.4f, pieces[born].posY = 0.6f, pieces[born].size = 0.1f, pieces[born].spawned = 1.0f;
  State st = upload(pieces);
  kit::RenderTarget out;
  ASSERT_TRUE(out.create(kAtlasW, kAtlasH, GL_RGBA32F));
  const float aspect = 1.5f;
  atlas_.use();
  atlas_.setInt("fxTex", 0);
  atlas_.setInt("prevAtlas", 1);
  atlas_.setInt("s0Tex", 2);
  // The atlas program reads only stages 0 and 2: position, plus size and the spawned flag.
  atlas_.setInt("s2Tex", 3);
  atlas_.setFloat("aspect", aspect);
  bindUnit(0, fx_.texture());
  bindUnit(1, prev.texture());
  bindUnit(2, st.stages[0].texture());
  bindUnit(3, st.stages[2].texture());
  glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer());
  glViewport(0, 0, kAtlasW, kAtlasH);
  quad_.draw();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  unbindUnits();
  const std::vector<float> px = readBack(out);
  for (int y = 0; y < kAtlasH; ++y)
    for (int x = 0; x < kAtlasW; ++x) {
      const float* p = &px[(static_cast<std::size_t>(y) * kAtlasW + x) * 4];
      // Tiles are 32 x 32 texels, one per piece.
      if (x / 32 == 5 && y / 32 == 2) {
        // loc runs -1..1 across the tile: the square of half-width `size` round the birth point.
        const float lx = (static_cast<float>(x % 32) + 0.5f) / 16.0f - 1.0f;
        const float ly = (static_cast<float>(y % 32) + 0.5f) / 16.0f - 1.0f;
        // The effect image is 64 texels wide, read with linear filtering of a linear ramp.
        ASSERT_NEAR(p[0], 0.4f + lx * 0.1f / aspect, 1e-3f) << x << "," << y;
        ASSERT_NEAR(p[1], 0.6f + ly * 0.1f, 1e-3f) << x << "," << y;
      } else {
        // Every other tile keeps prev's blue 0.6 and alpha 0.8 exactly.
        ASSERT_FLOAT_EQ(p[2], 0.6f) << x << "," << y;
        ASSERT_FLOAT_EQ(p[3], 0.8f) << x << "," << y;
      }
    }
  out.release();
  prev.release();
  st.release();
}

}  // namespace
