// The debris stage inside the pipeline, driven like a host drives a plug-in: a cut-out that
// moves (or stands still) over a transparent frame, the piece state read back through the
// probe test effect (rows 0..3 of the output) and the composite read from the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "debris/debris_frame.h"
#include "debris/materials.h"
#include "gl_test_env.h"
#include "reference/debris_reference.h"

namespace {

using ref::DebrisPiece;
constexpr int kW = 256, kH = 64;
constexpr int kPieces = debris::kDebrisPieces;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kAspect = static_cast<float>(kW) / static_cast<float>(kH);
constexpr unsigned kRgba32F = 0x8814;
// How deep inside the silhouette a piece may break off: 1.5 sigma of the wide soft mask
// (12 field texels; the field is 480 texels across 4 frame heights here).
constexpr float kEdgeBand = 1.5f * 12.0f * kAspect / 480.0f;

// Material option indices.
constexpr float kNone = 0, kFragment = 2, kSolid = 3, kWater = 5;

struct Rect {
  float x0, y0, x1, y1;  // uv
  Rect moved(float dx) const { return {x0 + dx, y0, x1 + dx, y1}; }
};

// An opaque brownish cut-out on a transparent frame.
host::Image cutOut(const Rect& r) {
  host::Image img = host::Image::filled(kW, kH, 0, 0, 0, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kW, v = (static_cast<float>(y) + 0.5f) / kH;
      if (u >= r.x0 && u <= r.x1 && v >= r.y0 && v <= r.y1) {
        float* p = img.at(x, y);
        p[0] = 0.6f, p[1] = 0.5f, p[2] = 0.4f, p[3] = 1.0f;
      }
    }
  return img;
}

class Scene {
 public:
  explicit Scene(const char* effect = "debris_probe") {
    lib_ = testenv::loadTestEffect(effect);
    if (!lib_) return;
    out_ = host::HostFramebuffer::create(kW, kH, kRgba32F);
    input_ = host::InputTexture::create(cutOut(start), kW, kH);
    inst_ = host::PluginInstance::create(*lib_, out_);
    if (!inst_) return;
    set("Probe", 1);
    set("Debris", 1);
    set("Render_Scale", 1);  // "Full"
  }
  ~Scene() {
    inst_.reset();
    input_.release();
    out_.release();
  }
  bool ok() const { return inst_ != nullptr; }
  void set(const char* name, float v) { EXPECT_TRUE(inst_->setParam(name, v)) << name; }

  // One host frame 1/60 s after the previous one.
  host::Image frame(const Rect& r) {
    input_.update(cutOut(r));
    time_ += 1.0 / 60.0;
    inst_->setTime(time_);
    EXPECT_EQ(inst_->process(&input_, out_), 0u);
    image_ = out_.read();
    return image_;
  }
  // The pieces after the newest frame (the probe copies them into rows 0..3).
  std::vector<DebrisPiece> pieces() const {
    std::vector<DebrisPiece> out(kPieces);
    for (int i = 0; i < kPieces; ++i)
      for (int s = 0; s < 4; ++s)
        for (int c = 0; c < 4; ++c) (&out[i].posX)[s * 4 + c] = image_.at(i, s)[c];
    return out;
  }

  static constexpr Rect start = {0.25f, 0.3f, 0.55f, 0.8f};

 private:
  std::unique_ptr<host::PluginLibrary> lib_;
  host::HostFramebuffer out_;
  host::InputTexture input_;
  std::unique_ptr<host::PluginInstance> inst_;
  double time_ = 1.0;
  host::Image image_;
};

int countLive(const std::vector<DebrisPiece>& ps) {
  return static_cast<int>(std::count_if(ps.begin(), ps.end(), [](const DebrisPiece& p) { return p.life > 0.0f; }));
}

// Distance of a point (uv) outside the rectangle, or the negative depth inside it, measured
// in frame heights.
float signedDistance(const Rect& r, float x, float y) {
  const float dx = std::max(r.x0 - x, x - r.x1) * kAspect, dy = std::max(r.y0 - y, y - r.y1);
  if (dx <= 0 && dy <= 0) return std::max(dx, dy);
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
}

TEST(DebrisGl, TheFirstDebrisFrameStartsWithEveryPieceFree) {
  Scene scene;
  ASSERT_TRUE(scene.ok());
  scene.set("Material", kFragment);
  scene.frame(Scene::start);
  for (const DebrisPiece& p : scene.pieces()) {
    // Free and never used (lifeS written as 1.0), or born in this very frame.
    if (p.spawned == 1.0f) {
      EXPECT_EQ(p.life, 1.0f);
    } else {
      EXPECT_EQ(p.life, 0.0f);
      EXPECT_EQ(p.lifeS, 1.0f);
    }
  }
}

TEST(DebrisGl, AMovingCutOutShedsFromItsEdges) {
  for (float material : {kWater, 1.0f /* Auto: "Light" */}) {
    Scene moving;
    ASSERT_TRUE(moving.ok());
    moving.set("Material", material);
    int born = 0;
    for (int f = 0; f < 25; ++f) {
      // 0.6 of the frame width per second.
      const Rect r = Scene::start.moved(0.01f * static_cast<float>(f));
      moving.frame(r);
      for (const DebrisPiece& p : moving.pieces()) {
        if (p.spawned != 1.0f) continue;
        ++born;
        // Born where the effect drew the cut-out (alpha >= 0.6: at most a pixel outside),
        // near its silhouette: the wide soft mask within 0.175..0.825, about one sigma of its
        // blur (12 field texels, 0.1 frame heights at this size) inside.
        const float d = signedDistance(r, p.posX, p.posY);
        EXPECT_LT(d, 1.5f / kH) << "material " << material << " frame " << f;
        EXPECT_GT(d, -kEdgeBand) << "material " << material << " frame " << f;
      }
    }
    EXPECT_GT(born, 5) << "material " << material;
  }
}

TEST(DebrisGl, AStillCutOutShedsOnlyDripsFromItsUndersideWithOrWithoutAMotionField) {
  for (const char* effect : {"debris_probe", "debris_probe_no_motion"}) {
    for (float material : {kWater, kFragment}) {
      SCOPED_TRACE(std::string(effect) + ", material " + std::to_string(material));
      Scene scene(effect);
      ASSERT_TRUE(scene.ok());
      scene.set("Material", material);
      int born = 0;
      for (int f = 0; f < 30; ++f) {
        scene.frame(Scene::start);
        for (const DebrisPiece& p : scene.pieces()) {
          if (p.spawned != 1.0f) continue;
          ++born;
          EXPECT_EQ(p.velX, 0.0f);
          EXPECT_FLOAT_EQ(p.velY, -0.05f);
          EXPECT_EQ(p.vz, 0.0f);
          // From the underside.
          EXPECT_GT(p.posY, Scene::start.y0 - 1.5f / kH);
          EXPECT_LT(p.posY, Scene::start.y0 + kEdgeBand);
        }
      }
      if (material == kWater) {
        EXPECT_GT(born, 1);
      } else {
        EXPECT_EQ(born, 0);
      }
    }
  }
}

// Sheds pieces from a cut-out moving for `movingFrames`, then holds it still.
Scene& shed(Scene& scene, int movingFrames) {
  for (int f = 0; f < movingFrames; ++f) scene.frame(Scene::start.moved(0.012f * static_cast<float>(f)));
  return scene;
}

TEST(DebrisGl, LifeFallsWithItsScaleAndEveryPieceDies) {
  Scene scene;
  ASSERT_TRUE(scene.ok());
  scene.set("Material", 9.0f);  // "Sparks": the shortest life
  const debris::MaterialRow& row = debris::kMaterialRows[7];
  shed(scene, 20);
  const Rect rest = Scene::start.moved(0.012f * 19.0f);
  std::vector<DebrisPiece> before = scene.pieces();
  ASSERT_GT(countLive(before), 5);
  int checked = 0;
  for (int f = 0; f < 110; ++f) {
    scene.frame(rest);
    const std::vector<DebrisPiece> now = scene.pieces();
    for (int i = 0; i < kPieces; ++i) {
      if (before[i].life <= 0.0f || now[i].spawned == 1.0f || now[i].life <= 0.0f) continue;
      ++checked;
      EXPECT_NEAR(now[i].life, before[i].life - kDt / (row.mLife * before[i].lifeS), 1e-5f) << "piece " << i;
    }
    before = now;
  }
  EXPECT_GT(checked, 50);
  // The longest life is mLife * 1.4 = 1.26 s; the trail that lets pieces break off fades
  // within a fraction of a second after the cut-out stops.
  EXPECT_EQ(countLive(before), 0);
}

TEST(DebrisGl, GroundAndCollideSwitchTheFloorOff) {
  struct Case {
    float ground, collide;
    bool floor;
  };
  for (const Case& c : {Case{1, 1, true}, Case{0.5f, 1, false}}) {
    Scene scene;
    ASSERT_TRUE(scene.ok());
    scene.set("Material", kSolid);
    scene.set("Ground", c.ground);
    scene.set("Collide", c.collide);
    shed(scene, 20);
    const Rect rest = Scene::start.moved(0.012f * 19.0f);
    int resting = 0, seenBelowFloor = 0;
    for (int f = 0; f < 45; ++f) {
      scene.frame(rest);
      for (const DebrisPiece& p : scene.pieces()) {
        if (p.life <= 0.0f) continue;
        const float fy = debris::kFloorLine + 0.5f * p.size;
        if (p.posY == fy && p.velY == 0.0f) ++resting;
        if (p.posY < fy - 0.01f) ++seenBelowFloor;
      }
    }
    if (c.floor) {
      EXPECT_GT(resting, 0);
      EXPECT_EQ(seenBelowFloor, 0);
    } else {
      EXPECT_EQ(resting, 0) << c.ground << " " << c.collide;
      EXPECT_GT(seenBelowFloor, 0) << c.ground << " " << c.collide;
    }
  }
}

TEST(DebrisGl, TheCompositeIsAlwaysValidPremultiplied) {
  for (int option : {2, 5, 7, 8, 9, 11}) {
    Scene scene;
    ASSERT_TRUE(scene.ok());
    scene.set("Material", static_cast<float>(option));
    scene.set("Probe", 0);
    for (int f = 0; f < 16; ++f) {
      const host::Image img = scene.frame(Scene::start.moved(0.012f * static_cast<float>(f)));
      if (f % 5 != 0) continue;
      EXPECT_TRUE(testenv::validPremultiplied(img, 1e-6f)) << "option " << option << " frame " << f;
    }
  }
}

TEST(DebrisGl, WithFullScaleTheMainPassGoesThroughTheEightBitSourceTarget) {
  // The probe effect draws colour * 0.7, which only an 8-bit target rounds.
  const int x = static_cast<int>(0.4f * kW), y = static_cast<int>(0.55f * kH);
  Scene off;
  ASSERT_TRUE(off.ok());
  off.set("Material", kNone);
  off.set("Probe", 0);
  const host::Image direct = off.frame(Scene::start);
  EXPECT_NEAR(direct.at(x, y)[0], 0.6f * 0.7f, 1e-6f);

  Scene on;
  ASSERT_TRUE(on.ok());
  on.set("Material", kFragment);
  on.set("Probe", 0);
  const host::Image composed = on.frame(Scene::start);
  const float r8 = std::round(0.6f * 0.7f * 255.0f) / 255.0f;
  EXPECT_NEAR(composed.at(x, y)[0], r8, 1e-6f);
  EXPECT_GT(std::fabs(r8 - 0.6f * 0.7f), 1e-4f);
  EXPECT_EQ(composed.at(x, y)[3], 1.0f);
  // No pieces yet: everything else is the effect's picture, at the same size.
  for (int yy = 0; yy < kH; ++yy)
    for (int xx = 0; xx < kW; ++xx)
      for (int c = 0; c < 4; ++c)
        ASSERT_NEAR(composed.at(xx, yy)[c], direct.at(xx, yy)[c], 0.5f / 255.0f) << xx << "," << yy;
}

TEST(DebrisGl, SwitchingDebrisOffAndOnResumesLivePiecesWhereTheyWere) {
  Scene scene;
  ASSERT_TRUE(scene.ok());
  scene.set("Material", kFragment);
  shed(scene, 16);
  const Rect rest = Scene::start.moved(0.012f * 15.0f);
  const std::vector<DebrisPiece> paused = scene.pieces();
  ASSERT_GT(countLive(paused), 5);
  scene.set("Material", kNone);
  for (int f = 0; f < 4; ++f) {
    scene.frame(rest);
    const std::vector<DebrisPiece> now = scene.pieces();
    for (int i = 0; i < kPieces; ++i) ASSERT_EQ(now[i].life, paused[i].life) << "no step while off";
  }
  scene.set("Material", kFragment);
  scene.frame(rest);
  const std::vector<DebrisPiece> resumed = scene.pieces();
  int carried = 0;
  for (int i = 0; i < kPieces; ++i) {
    if (paused[i].life <= 0.0f || resumed[i].life <= 0.0f || resumed[i].spawned == 1.0f) continue;
    ++carried;
    EXPECT_NEAR(resumed[i].life, paused[i].life - kDt / (debris::kMaterialRows[0].mLife * paused[i].lifeS), 1e-5f);
    // One frame of travel from where it stopped.
    EXPECT_LT(std::hypot(resumed[i].posX - paused[i].posX, resumed[i].posY - paused[i].posY), 0.1f);
  }
  EXPECT_GT(carried, 5);
}

}  // namespace
