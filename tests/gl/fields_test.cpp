// The analysis fields as the built framework stores them, read back on llvmpipe through the
// field_probe test effect (which copies a chosen field target into an RGBA32F host
// framebuffer after each frame) and compared with values computed from the pass formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_env.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "host/plugin_library.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "pass/draw_pass.h"
#include "reference/field_reference.h"

namespace {

using fieldref::Texel;
using fieldref::Texture;

// A 480 x 270 output gives a 480 x 270 field: one host pixel per field texel.
constexpr int kW = 480;
constexpr int kH = 270;
constexpr double k60 = 1.0 / 60.0;
constexpr double k30 = 1.0 / 30.0;
// Values stored in the RGBA16F fields: a half float near 1 has steps of 2^-11, and llvmpipe
// rounds towards zero when it stores one, so two stores in a row can be two steps off.
constexpr float kHalfTol = 1.5e-3f;
// Values computed from the RGBA8 input through a linear filter: llvmpipe filters 8-bit
// textures in 8-bit fixed point, so each filtered read is only good to about 1/255.
constexpr float kFilteredTol = 2.0f / 255.0f + kHalfTol;
// RGBA8 targets: one step of 8 bits plus rounding on the way in and out.
constexpr float kByteTol = 1.5f / 255.0f;

enum Probe { kOff, kMask, kMotion, kPhys, kPhysCompanion, kInertia, kInput, kReveal };

float byte(int v) { return static_cast<float>(v) / 255.0f; }

// A host::Image filled texel by texel (premultiplied RGBA, row 0 at the bottom).
host::Image picture(int w, int h, const std::function<Texel(int, int)>& texelAt) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Texel t = texelAt(x, y);
      std::copy(t.begin(), t.end(), img.at(x, y));
    }
  return img;
}

host::Image uniform(float r, float g, float b, float a, int w = kW, int h = kH) {
  return host::Image::filled(w, h, r, g, b, a);
}

// The picture as the RGBA8 input texture holds it.
Texture asInput(const host::Image& img) {
  Texture t;
  t.width = img.width;
  t.height = img.height;
  t.rgba = img.rgba;
  return fieldref::storedAsUnorm8(t);
}

Texel at(const Texture& t, int x, int y) { return t.texel(x, y); }

// The bottom-left w x h pixels of a host framebuffer, as floats.
Texture readRegion(GLuint fbo, int w, int h) {
  Texture t;
  t.width = w;
  t.height = h;
  t.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  GLint prevRead = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, t.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
  return t;
}

// One field_probe instance on its own RGBA32F host framebuffer, driven frame by frame.
class Rig {
 public:
  explicit Rig(int viewportW = kW, int viewportH = kH) {
    lib_ = testenv::loadTestEffect("field_probe");
    if (!lib_) return;
    out_ = host::HostFramebuffer::create(viewportW, viewportH, GL_RGBA32F);
    instance_ = host::PluginInstance::create(*lib_, out_);
    EXPECT_TRUE(instance_) << "instantiation failed";
  }
  ~Rig() {
    instance_.reset();
    input_.release();
    out_.release();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  bool ok() const { return instance_ != nullptr; }
  void set(const char* name, float value) { EXPECT_TRUE(instance_->setParam(name, value)) << name; }

  // Runs one frame `step` seconds after the previous one with the picture shown inside an
  // allocation of hardwareW x hardwareH (the picture's own size when 0), the field `probe`
  // copied out afterwards.
  void frame(const host::Image& pic, Probe probe, double step = k60, int hardwareW = 0, int hardwareH = 0) {
    const int hw = hardwareW ? hardwareW : pic.width, hh = hardwareH ? hardwareH : pic.height;
    if (!input_.name || input_.width != pic.width || input_.height != pic.height || input_.hardwareWidth != hw ||
        input_.hardwareHeight != hh) {
      input_.release();
      input_ = host::InputTexture::create(pic, hw, hh);
    } else {
      input_.update(pic);
    }
    set("Probe", static_cast<float>(probe));
    time_ += step;
    instance_->setTime(time_);
    ASSERT_EQ(instance_->process(&input_, out_), ffgl::FF_SUCCESS);
    testenv::expectHostState(out_);
  }
  // The probed field: the bottom-left w x h of the output (the field size by default).
  Texture read(int w = kW, int h = kH) const { return readRegion(out_.fbo, w, h); }
  Texel pixel(int x, int y) const {
    Texel t{};
    GLint prevRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, out_.fbo);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, t.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
    return t;
  }
  // The size of the probed target, written by the probe into pixel (0, 0).
  std::pair<int, int> probedSize(const host::Image& pic, Probe probe, int hardwareW = 0, int hardwareH = 0) {
    set("Probe_Size", 1.0f);
    frame(pic, probe, k60, hardwareW, hardwareH);
    set("Probe_Size", 0.0f);
    const Texel p = pixel(0, 0);
    return {static_cast<int>(p[0]), static_cast<int>(p[1])};
  }
  void resize(int w, int h) {
    out_.release();
    out_ = host::HostFramebuffer::create(w, h, GL_RGBA32F);
    ASSERT_EQ(instance_->resize(out_), ffgl::FF_SUCCESS);
  }

 private:
  std::unique_ptr<host::PluginLibrary> lib_;
  host::HostFramebuffer out_;
  host::InputTexture input_;
  std::unique_ptr<host::PluginInstance> instance_;
  double time_ = 10.0;
};

// Largest difference of channel `c` over all texels, with where it happened.
struct Worst {
  float diff = 0;
  int x = -1, y = -1;
  float actual = 0, expected = 0;
};
using TexelFilter = std::function<bool(int, int)>;
Worst worstChannel(const Texture& actual, const std::function<float(int, int)>& expected, int c,
                   const TexelFilter& skip) {
  Worst w;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      if (skip && skip(x, y)) continue;
      const float a = at(actual, x, y)[c], e = expected(x, y);
      const float d = std::fabs(a - e);
      if (!(d <= w.diff)) w = {d, x, y, a, e};
    }
  return w;
}
// Channel `c` of every texel within `tol` of the expected value.
::testing::AssertionResult channelNear(const Texture& actual, const std::function<float(int, int)>& expected, int c,
                                       float tol, const TexelFilter& skip = nullptr) {
  const Worst w = worstChannel(actual, expected, c, skip);
  if (w.diff <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "channel " << c << " at " << w.x << "," << w.y << ": " << w.actual
                                       << " expected " << w.expected << " (tolerance " << tol << ")";
}

}  // namespace

namespace {

// ---- pictures -----------------------------------------------------------------------------

// A cut-out subject: a soft-edged ellipse centred at (cx, cy) in uv, coloured by position,
// on a transparent surround.
host::Image cutOut(float cx = 0.45f, float cy = 0.5f, int w = kW, int h = kH) {
  return picture(w, h, [=](int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    const float ex = (u - cx) / 0.18f, ey = (v - cy) / 0.3f;
    const float a = std::clamp((1.0f - std::sqrt(ex * ex + ey * ey)) * 5.0f, 0.0f, 1.0f);
    return Texel{a * u, a * (1.0f - v), a * 0.5f, a};
  });
}

// Vertical bands 40 pixels wide, band i filled with texel bands[i] (the last one repeats).
host::Image bands(const std::vector<Texel>& texels, int w = kW, int h = kH) {
  return picture(w, h, [&](int x, int) { return texels[std::min<std::size_t>(x / 40, texels.size() - 1)]; });
}
int bandCentre(int i) { return i * 40 + 20; }

Texel grey(int level, float alpha = 1.0f) {
  const float v = byte(level) * alpha;
  return {v, v, v, alpha};
}

// ---- mask ----------------------------------------------------------------------------------

// What the two blur passes make of the mask pass's r: the horizontal pass into a half-float
// scratch target, then the vertical pass.
Texture blurredMask(const Texture& mask) {
  const Texture src = Texture::generate(mask.width, mask.height, [&](int x, int y) {
    const Texel m = mask.texel(x, y);
    return Texel{m[0], 0.0f, 0.0f, m[3]};
  });
  const float tx = 1.0f / static_cast<float>(mask.width), ty = 1.0f / static_cast<float>(mask.height);
  const Texture horizontal = fieldref::storedAsHalf(
      Texture::generate(mask.width, mask.height, [&](int x, int y) { return fieldref::blurAt(src, tx, 0, 0, x, y); }));
  return Texture::generate(mask.width, mask.height,
                           [&](int x, int y) { return fieldref::blurAt(horizontal, 0, ty, 1, x, y); });
}

TEST(FieldsGl, MaskChannelsFollowScopeAndSource) {
  struct Spot {
    int x, y;
    float r;
  };
  struct Row {
    const char* what;
    float scope, source, lumaKey;
    host::Image pic;
    std::vector<Spot> spots;  // where every sub-sample sees one colour: exact
  };
  const std::vector<Texel> keyLevels = {grey(20), grey(41), grey(31), grey(60, 0.5f), {1, 1, 1, 0}, grey(10)};
  const Row rows[] = {
      {"full frame: all subject, luma kept", 0, 1, 0.12f, cutOut(), {{5, 5, 1}, {216, 135, 1}}},
      {"alpha of a keyed input", 1, 0, 0.12f, cutOut(), {{5, 5, 0}, {216, 135, 1}}},
      {"alpha of an opaque input", 1, 0, 0.12f, uniform(0.2f, 0.3f, 0.4f, 1), {{5, 5, 1}, {400, 200, 1}}},
      {"luma key 0.12",
       1,
       1,
       0.12f,
       bands(keyLevels),
       // 20/255 is below 0.08 and 41/255 above 0.16; 31/255 sits just above the key;
       // half-transparent counts by its colour; transparent counts nothing whatever its colour.
       {{bandCentre(0), 100, 0},
        {bandCentre(1), 100, 1},
        {bandCentre(2), 100, 0.5294f},
        {bandCentre(3), 100, 1},
        {bandCentre(4), 100, 0}}},
  };
  // Edge_Smooth 0: no input stabilisation and no temporal smoothing, so every frame's mask
  // is that frame's own, read from the host's input.
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    rig.set("Scope", row.scope);
    rig.set("Mask_Source", row.source);
    rig.set("Luma_Key", row.lumaKey);
    rig.frame(row.pic, kMask);
    const Texture field = rig.read();
    const Texture input = asInput(row.pic);
    const float mode = row.scope < 0.5f ? 2.0f : row.source;
    auto expected = [&](int c) {
      return [&, c](int x, int y) { return fieldref::maskAt(input, 1, 1, kW, kH, mode, row.lumaKey, x, y)[c]; };
    };
    // Where a sub-sample mixes two bands the key's steep slope amplifies the filter's
    // rounding many times: the luma key is compared where each texel sees one band.
    const bool keyed = row.source > 0.5f && row.scope > 0.5f;
    const TexelFilter bandEdge = [](int x, int) { return x % 40 == 0 || x % 40 == 39; };
    EXPECT_TRUE(channelNear(field, expected(0), 0, kFilteredTol, keyed ? bandEdge : nullptr));
    EXPECT_TRUE(channelNear(field, expected(3), 3, kFilteredTol));
    for (const Spot& s : row.spots) EXPECT_NEAR(at(field, s.x, s.y)[0], s.r, kHalfTol) << s.x << "," << s.y;

    const Texture blurred = blurredMask(field);
    EXPECT_TRUE(channelNear(field, [&](int x, int y) { return blurred.texel(x, y)[1]; }, 1, kHalfTol));
    EXPECT_TRUE(channelNear(field, [&](int x, int y) { return blurred.texel(x, y)[2]; }, 2, kHalfTol));
  }
}

TEST(FieldsGl, MaskLumaIsThatOfThePremultipliedColour) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);
  rig.frame(uniform(0.5f, 0.5f, 0.5f, 0.5f), kMask);
  const Texture field = rig.read();
  // 0.5 arrives as 128/255: white at alpha 128/255.
  EXPECT_NEAR(at(field, 100, 100)[3], byte(128), kHalfTol);
  EXPECT_NEAR(at(field, 100, 100)[0], byte(128), kHalfTol) << "alpha source";
}

}  // namespace

namespace {

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// ---- mask smoothing ------------------------------------------------------------------------

// Smoothing rows use the full-frame scope (no input stabilisation, r = 1) and watch the
// luma channel, whose value is the grey level of an opaque grey picture.
TEST(FieldsGl, MaskSmoothingBlendsSmallChangesAtATimeBasedRate) {
  struct Row {
    const char* what;
    double step;
    float edgeSmooth, amin;
  };
  const Row rows[] = {
      {"60 fps", k60, 0.8f, 0.28f},
      {"30 fps", k30, 0.8f, 0.4816f},
      {"smoothing off", k60, 0.0f, 1.0f},
  };
  // 77 -> 91 is a change of 0.055, below where changes start to be taken faster; 91 -> 230
  // is above 0.35, taken whole; 230 -> 179 (0.2) lies on the ramp between the two.
  const int levels[] = {77, 91, 77, 91, 230, 179};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Scope", 0);
    rig.set("Edge_Smooth", row.edgeSmooth);
    float previous = 0;
    for (int f = 0; f < 6; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      rig.frame(uniform(byte(levels[f]), byte(levels[f]), byte(levels[f]), 1), kMask, row.step);
      const Texel t = at(rig.read(), 240, 135);
      const float current = fieldref::roundToHalf(byte(levels[f]));
      float expected = current;  // the first two frames after allocation: no history
      if (f >= 2) {
        const float rate = std::clamp(row.amin + smoothstep(0.06f, 0.35f, std::fabs(current - previous)), 0.0f, 1.0f);
        expected = previous + (current - previous) * rate;
      }
      EXPECT_NEAR(t[3], expected, kHalfTol);
      EXPECT_NEAR(t[0], 1.0f, kHalfTol);
      previous = t[3];
    }
  }
}

TEST(FieldsGl, MaskHistoryRestartsWhenTheFieldIsReallocated) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Scope", 0);
  const host::Image a = uniform(byte(77), byte(77), byte(77), 1), b = uniform(byte(91), byte(91), byte(91), 1);
  const float la = fieldref::roundToHalf(byte(77)), lb = fieldref::roundToHalf(byte(91));
  for (const host::Image* pic : {&a, &b, &a}) rig.frame(*pic, kMask);
  EXPECT_GT(at(rig.read(), 240, 135)[3], la + 0.02f) << "third frame is smoothed";

  // A new aspect ratio moves the field height from 270 to 360: new targets, no history.
  rig.resize(480, 360);
  rig.frame(b, kMask);
  EXPECT_NEAR(at(rig.read(480, 360), 240, 180)[3], lb, kHalfTol);
  rig.frame(a, kMask);
  EXPECT_NEAR(at(rig.read(480, 360), 240, 180)[3], la, kHalfTol);
  rig.frame(b, kMask);
  EXPECT_NEAR(at(rig.read(480, 360), 240, 180)[3], la + (lb - la) * 0.28f, kHalfTol);
}

TEST(FieldsGl, WholeFrameLiftsTheWideBlurNearOneFromAnyHistory) {
  // Studio 3D leaves its outline and shadow reads out on the strength of this bound
  // (fields::wideBlurNearOne): the first whole-frame mask after a person holds every wide
  // blur at 0.884 or more, whatever the history. Edge_Smooth 1 at 60 fps is its slowest rate.
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Scope", 1);
  rig.set("Edge_Smooth", 1.0f);
  // Coverage rising from 0 to 1 across the picture: a history of every value.
  const host::Image ramp = picture(kW, kH, [](int x, int) {
    const float a = static_cast<float>(x) / static_cast<float>(kW - 1);
    return Texel{a, a, a, a};
  });
  for (int f = 0; f < 4; ++f) rig.frame(ramp, kMask);
  auto leastWideBlur = [&rig] {
    const Texture field = rig.read();
    float least = 1.0f;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) least = std::min(least, at(field, x, y)[2]);
    return least;
  };
  ASSERT_LT(leastWideBlur(), 0.1f) << "the person's history";
  rig.set("Scope", 0);
  rig.frame(ramp, kMask);
  const float least = leastWideBlur();
  EXPECT_GE(least, 0.884f - kByteTol);
  EXPECT_LT(least, 0.95f) << "the history should still show after one whole-frame step";
}

// ---- motion --------------------------------------------------------------------------------

TEST(FieldsGl, MotionRespondsAboveTheSensitivityThreshold) {
  struct Change {
    int levels;     // luma change in 8-bit steps
    float anchor;   // 0 or 1 where the response must be exactly that, -1 elsewhere
  };
  struct Row {
    float sens;
    std::vector<Change> changes;
  };
  // Thresholds 0.14, 0.0632, 0.012; full response from 0.37, 0.178, 0.05.
  const Row rows[] = {
      {0.0f, {{35, 0}, {60, -1}, {95, 1}}},
      {0.6f, {{15, 0}, {16, 0}, {30, -1}, {46, 1}, {60, 1}}},
      {1.0f, {{3, 0}, {8, -1}, {13, 1}}},
  };
  constexpr int kBase = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE("Motion_Sens " + std::to_string(row.sens));
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Edge_Smooth", 0);
    rig.set("Motion_Sens", row.sens);
    std::vector<Texel> changed;
    for (const Change& c : row.changes) changed.push_back(grey(kBase + c.levels));

    // Warm-up: the first two frames see no motion whatever changes, and store the luma.
    const host::Image warmUp[2] = {cutOut(), uniform(byte(kBase), byte(kBase), byte(kBase), 1)};
    for (const host::Image& pic : warmUp) {
      rig.frame(pic, kMotion);
      const Texture m = rig.read();
      const Texture input = asInput(pic);
      fieldref::MotionUniforms u;
      EXPECT_TRUE(channelNear(m, [](int, int) { return 0.0f; }, 0, 0.0f));
      EXPECT_TRUE(channelNear(m, [](int, int) { return 0.0f; }, 1, 0.0f));
      EXPECT_TRUE(channelNear(m, [&](int x, int y) { return fieldref::motionAt(input, m, u, x, y)[2]; }, 2,
                              kFilteredTol));
    }

    rig.frame(bands(changed), kMotion);
    const Texture m = rig.read();
    const float thr = 0.14f - 0.128f * row.sens;
    const float stored = fieldref::roundToHalf(byte(kBase));
    for (std::size_t i = 0; i < row.changes.size(); ++i) {
      const Change& c = row.changes[i];
      SCOPED_TRACE("change " + std::to_string(c.levels) + "/255");
      const float raw = smoothstep(thr, 2.5f * thr + 0.02f, std::fabs(byte(kBase + c.levels) - stored));
      const Texel t = at(m, bandCentre(static_cast<int>(i)), 100);
      EXPECT_NEAR(t[1], raw, kHalfTol);
      if (c.anchor >= 0) {
        EXPECT_EQ(t[1], c.anchor);
      }
      EXPECT_EQ(t[0], t[1]) << "the history starts from this frame's motion";
    }

    // A still frame: no new motion; the trail fades and spreads to its neighbours.
    rig.frame(bands(changed), kMotion);
    const Texture still = rig.read();
    fieldref::MotionUniforms u;
    u.sens = row.sens;
    const Texture input = asInput(bands(changed));
    EXPECT_TRUE(channelNear(still, [](int, int) { return 0.0f; }, 1, 0.0f));
    EXPECT_TRUE(channelNear(still, [&](int x, int y) { return fieldref::motionAt(input, m, u, x, y)[0]; }, 0, kHalfTol));
  }
}

TEST(FieldsGl, MotionTrailFadesByTheDecayPerSixtiethOfASecond) {
  struct Row {
    const char* what;
    float motionDecay;
    double step;
    float decay;
  };
  const Row rows[] = {
      {"0.92 at 60 fps", 0.92f, k60, 0.92f},
      {"0.92 at 30 fps", 0.92f, k30, 0.8464f},
      {"1 behaves as 0.999", 1.0f, k60, 0.999f},
      {"negative leaves no trail", -0.5f, k60, 0.0f},
  };
  const host::Image dark = uniform(byte(100), byte(100), byte(100), 1);
  const host::Image light = uniform(byte(200), byte(200), byte(200), 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Edge_Smooth", 0);
    rig.set("Motion_Decay", row.motionDecay);
    rig.frame(dark, kMotion, row.step);
    rig.frame(dark, kMotion, row.step);
    rig.frame(light, kMotion, row.step);  // the whole picture moves: history 1 everywhere
    EXPECT_EQ(at(rig.read(), 240, 135)[0], 1.0f);
    // From here on the picture is still: the uniform trail fades by `decay` per frame.
    rig.frame(light, kMotion, row.step);
    Texel t = at(rig.read(), 240, 135);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_NEAR(t[0], row.decay, kHalfTol);
    rig.frame(light, kMotion, row.step);
    EXPECT_NEAR(at(rig.read(), 240, 135)[0], row.decay * row.decay, kHalfTol);
  }
}

TEST(FieldsGl, MotionTrailOfAStillPictureDiesWithinAboutOneSecond) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);
  rig.set("Motion_Decay", 0.92f);
  const host::Image dark = uniform(byte(100), byte(100), byte(100), 1);
  const host::Image light = uniform(byte(200), byte(200), byte(200), 1);
  rig.frame(dark, kMotion);
  rig.frame(dark, kMotion);
  rig.frame(light, kMotion);
  int firstBelow = 0;
  for (int still = 1; still <= 60 && !firstBelow; ++still) {
    rig.frame(light, kMotion);
    const float r = at(rig.read(), 240, 135)[0];
    if (r < 0.01f) firstBelow = still;
  }
  EXPECT_EQ(firstBelow, 56);
}

}  // namespace

namespace {

// ---- physics -------------------------------------------------------------------------------

// A flat grey disc of radius 0.12 (in picture heights) at (cx, 0.5), its edge softened over a
// few pixels: a body whose whole picture moves with it.
host::Image disc(float cx, int w = kW, int h = kH) {
  return picture(w, h, [=](int x, int y) {
    const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(h);
    const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    const float d = std::hypot(px - cx * static_cast<float>(w) / static_cast<float>(h), py - 0.5f);
    const float a = std::clamp((0.12f - d) * 100.0f, 0.0f, 1.0f);
    return Texel{0.6f * a, 0.6f * a, 0.6f * a, a};
  });
}

// The disc's centre on frame f of a slide: still for 5 frames, then 3 pixels per frame to
// the right for 30 frames, then still again.
float slidePosition(int f) {
  constexpr float kStart = 0.3f, kSpeed = 3.0f / kW;
  return kStart + kSpeed * static_cast<float>(std::clamp(f - 4, 0, 30));
}
constexpr int kSlideStops = 35;  // first frame with the disc at rest again

struct BodyMotion {
  float vx = 0, vy = 0, dx = 0, dy = 0;  // means over the body
  float maxDisplacement = 0;             // over the whole field
};
BodyMotion bodyMotion(const Texture& phys, float cx) {
  BodyMotion m;
  int n = 0;
  for (int y = 0; y < phys.height; ++y)
    for (int x = 0; x < phys.width; ++x) {
      const Texel t = phys.texel(x, y);
      m.maxDisplacement = std::max({m.maxDisplacement, std::fabs(t[2]), std::fabs(t[3])});
      const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(phys.height);
      const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(phys.height);
      if (std::hypot(px - cx * static_cast<float>(phys.width) / static_cast<float>(phys.height), py - 0.5f) > 0.1f)
        continue;
      m.vx += t[0];
      m.vy += t[1];
      m.dx += t[2];
      m.dy += t[3];
      ++n;
    }
  const float count = static_cast<float>(std::max(n, 1));
  m.vx /= count;
  m.vy /= count;
  m.dx /= count;
  m.dy /= count;
  return m;
}

TEST(FieldsGl, PhysicsOfASlidingCutOut) {
  struct Row {
    const char* what;
    float inertia;
  };
  for (const Row& row : {Row{"Inertia 1", 1.0f}, Row{"Inertia 0", 0.0f}}) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Edge_Smooth", 0);
    rig.set("Inertia", row.inertia);
    float minDx = 0, maxDxAfterStop = 0, maxDisplacement = 0, lastSpeed = 0;
    const int frames = row.inertia > 0 ? kSlideStops + 16 : 16;
    for (int f = 0; f < frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      rig.frame(disc(slidePosition(f)), kPhys);
      const BodyMotion m = bodyMotion(rig.read(), slidePosition(f));
      maxDisplacement = std::max(maxDisplacement, m.maxDisplacement);
      if (f < 5) {
        // Motionless: no flow, no velocity, no push.
        EXPECT_EQ(m.vx, 0.0f);
        EXPECT_EQ(m.maxDisplacement, 0.0f);
      } else if (f >= 15 && f < kSlideStops) {
        // The body moves to the right at 0.375 uv/s.
        EXPECT_GT(m.vx, 0.1f);
        EXPECT_LT(std::fabs(m.vy), 0.1f * m.vx);
      } else if (f > kSlideStops) {
        // At rest again: the velocity dies away.
        EXPECT_LT(std::hypot(m.vx, m.vy), lastSpeed);
      }
      if (f < kSlideStops) minDx = std::min(minDx, m.dx);
      if (f >= kSlideStops) maxDxAfterStop = std::max(maxDxAfterStop, m.dx);
      lastSpeed = std::hypot(m.vx, m.vy);
      if (row.inertia == 0.0f) {
        EXPECT_EQ(m.maxDisplacement, 0.0f) << "no push, no displacement";
      }
    }
    EXPECT_LE(maxDisplacement, fieldref::roundToHalf(0.08f));
    if (row.inertia > 0) {
      EXPECT_LT(minDx, -0.005f) << "the spring lags behind the body when it starts";
      EXPECT_GT(maxDxAfterStop, 0.005f) << "and swings past when it stops";
      EXPECT_GT(maxDisplacement, 0.079f) << "this slide is strong enough to reach the limit";
    }
  }
}

// The physics state of one frame of a disc sliding as `position` says, checked texel by texel
// against the formulas, given the mask of that frame and both halves of the previous frame's
// state. Each instance shows one target per frame, so three identical instances are run side
// by side.
void expectPhysicsStateFollowsTheFormulas(const std::function<float(int)>& position) {
  constexpr int kChecked = 12;  // mid-slide, with velocity, spring and neighbourhood at work
  Rig a, b, c;
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  for (Rig* r : {&a, &b, &c}) r->set("Edge_Smooth", 0);
  Texture previousPhys, previousCompanion, mask, phys, companion;
  for (int f = 0; f <= kChecked; ++f) {
    const host::Image pic = disc(position(f));
    const bool before = f == kChecked - 1, checked = f == kChecked;
    a.frame(pic, before ? kPhys : checked ? kMask : kOff);
    b.frame(pic, before ? kPhysCompanion : checked ? kPhys : kOff);
    c.frame(pic, checked ? kPhysCompanion : kOff);
    if (before) {
      previousPhys = a.read();
      previousCompanion = b.read();
    }
  }
  mask = a.read();
  phys = b.read();
  companion = c.read();

  fieldref::PhysicsUniforms u;  // 60 fps, warm, Inertia 1
  const Texture expected = Texture::generate(kW, kH, [&](int x, int y) {
    const fieldref::PhysicsTexels t = fieldref::physicsAt(mask, previousPhys, previousCompanion, u, x, y);
    return Texel{t.phys[0], t.phys[1], t.phys[2], t.phys[3]};
  });
  const Texture expectedCompanion = Texture::generate(kW, kH, [&](int x, int y) {
    return fieldref::physicsAt(mask, previousPhys, previousCompanion, u, x, y).companion;
  });
  auto channel = [](const Texture& t, int ch) { return [&t, ch](int x, int y) { return t.texel(x, y)[ch]; }; };
  // Velocities are stored as half floats (steps of 2^-11 relative); the solve divides sums
  // of products of mask differences, so the GPU's own rounding shows at about 1e-3 uv/s.
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(channelNear(phys, channel(expected, ch), ch, 4e-3f)) << "body velocity";
    EXPECT_TRUE(channelNear(companion, channel(expectedCompanion, ch), ch, 4e-3f)) << "spring velocity";
  }
  for (int ch = 2; ch < 4; ++ch) {
    EXPECT_TRUE(channelNear(phys, channel(expected, ch), ch, 1e-4f)) << "displacement";
    // A linear read at the texel centre on llvmpipe blends in a trace of the neighbours.
    EXPECT_TRUE(channelNear(companion, channel(expectedCompanion, ch), ch, kHalfTol)) << "stored mask";
  }
}

TEST(FieldsGl, PhysicsStateFollowsTheFormulasTexelByTexel) { expectPhysicsStateFollowsTheFormulas(slidePosition); }

// A disc sliding out across the right edge of the frame: the window of the texels near the
// edge reads the gradient beyond it, which the gradient pass's border holds.
TEST(FieldsGl, PhysicsStateFollowsTheFormulasAcrossTheFrameEdge) {
  expectPhysicsStateFollowsTheFormulas([](int f) { return slidePosition(f) + 0.6f; });
}

TEST(FieldsGl, InertiaFilterIsRoundOnScreen) {
  // A 2560 x 1600 output renders above 4 million pixels: the low-pass moves to the field.
  constexpr int kVw = 2560, kVh = 1600, kFieldH = 300;
  Rig physics(kVw, kVh), inertia(kVw, kVh);
  ASSERT_TRUE(physics.ok() && inertia.ok());
  for (Rig* r : {&physics, &inertia}) r->set("Edge_Smooth", 0);
  constexpr int kChecked = 10;
  for (int f = 0; f <= kChecked; ++f) {
    const host::Image pic = disc(slidePosition(f), kW, kFieldH);
    physics.frame(pic, f == kChecked ? kPhys : kOff);
    inertia.frame(pic, f == kChecked ? kInertia : kOff);
  }
  const Texture phys = physics.read(kW, kFieldH), filtered = inertia.read(kW, kFieldH);
  const float aspYX = static_cast<float>(kVh) / static_cast<float>(kVw);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(channelNear(filtered, [&](int x, int y) { return fieldref::inertiaFilterAt(phys, aspYX, x, y)[ch]; }, ch,
                            2e-4f));
  }
  EXPECT_TRUE(channelNear(filtered, [](int, int) { return 0.0f; }, 2, 0.0f));
  EXPECT_TRUE(channelNear(filtered, [](int, int) { return 1.0f; }, 3, 0.0f));
  // The test can tell: a disc round in uv would differ.
  EXPECT_FALSE(channelNear(filtered, [&](int x, int y) { return fieldref::inertiaFilterAt(phys, 1.0f, x, y)[0]; }, 0,
                           2e-4f));
}

}  // namespace

namespace {

// ---- input stabilisation and motion reveal -------------------------------------------------

TEST(FieldsGl, StabilisationAndRevealRunWhenWanted) {
  struct Row {
    const char* what;
    float scope, edgeSmooth, motionMode, motion;
    bool stabilised, reveal;
  };
  const Row rows[] = {
      {"person with edge smoothing", 1, 0.8f, 0, 1, true, false},
      {"person without edge smoothing", 1, 0, 0, 1, false, false},
      {"full frame, reveal off", 0, 0.8f, 0, 1, false, false},
      {"full frame, reveal on", 0, 0.8f, 1, 1, true, true},
      {"reveal mode with Motion 0", 0, 0.8f, 1, 0, false, false},
      {"reveal on, no edge smoothing", 1, 0, 1, 1, true, true},
  };
  // At "50%" the render size is 240 x 135, and the stabilised input is limited to it: its
  // size tells whether the pass ran.
  const host::Image pic = cutOut();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    ASSERT_TRUE(rig.ok());
    rig.set("Render_Scale", 3);
    rig.set("Scope", row.scope);
    rig.set("Edge_Smooth", row.edgeSmooth);
    rig.set("Motion_Mode", row.motionMode);
    rig.set("Motion", row.motion);
    const auto input = rig.probedSize(pic, kInput);
    EXPECT_EQ(input, row.stabilised ? std::make_pair(240, 135) : std::make_pair(kW, kH));
    const auto reveal = rig.probedSize(pic, kReveal);
    EXPECT_EQ(reveal, row.reveal ? std::make_pair(240, 135) : std::make_pair(0, 0));
  }
}

TEST(FieldsGl, StabilisedSizeFollowsTheInputAllocation) {
  struct Row {
    const char* what;
    int viewportW, viewportH;
    float renderScale;
    int pictureW, pictureH, hardwareW, hardwareH;
    std::pair<int, int> expected;
  };
  const Row rows[] = {
      {"allocation larger than the picture", 1920, 1080, 1, 1920, 1080, 1920, 1088, {1920, 1088}},
      {"limited to the render size at 50%", 3840, 2160, 3, 3840, 2160, 3840, 2160, {1920, 1080}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig(row.viewportW, row.viewportH);
    ASSERT_TRUE(rig.ok());
    rig.set("Render_Scale", row.renderScale);
    // Transparent picture: the host fills the rest of the allocation with opaque magenta.
    const host::Image pic = uniform(0, 0, 0, 0, row.pictureW, row.pictureH);
    EXPECT_EQ(rig.probedSize(pic, kInput, row.hardwareW, row.hardwareH), row.expected);
    // The stabilised picture covers the allocation like the input, so maxUV still keeps
    // the mask inside the picture: nothing of the magenta padding is subject.
    rig.frame(pic, kMask, k60, row.hardwareW, row.hardwareH);
    EXPECT_TRUE(channelNear(rig.read(kW, kH), [](int, int) { return 0.0f; }, 0, 0.0f));
  }
}

TEST(FieldsGl, StabiliserSmoothsAlphaAndKeepsTheColourOfFadingPixels) {
  struct Band {
    const char* what;
    Texel first, before, after;
  };
  const Band cases[] = {
      {"small alpha change is blended in", grey(128, 0.5f), grey(128, 0.6f), grey(128, 0.65f)},
      {"large alpha change is taken whole", grey(128, 0.9f), grey(128, 0.9f), grey(128, 0.4f)},
      {"fading pixel keeps its colour", {0.24f, 0.12f, 0.06f, 0.3f}, {0.24f, 0.12f, 0.06f, 0.3f}, {0, 0, 0.015f, 0.015f}},
      {"transparent stays black", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"opaque stays as it is", grey(77), grey(77), grey(77)},
  };
  std::vector<Texel> first, before, after;
  for (const Band& c : cases) {
    first.push_back(c.first);
    before.push_back(c.before);
    after.push_back(c.after);
  }
  // One instance shows the stabilised input, a second identical one the mask made from it.
  Rig rig, maskRig;
  ASSERT_TRUE(rig.ok() && maskRig.ok());
  const host::Image frames[] = {bands(first), bands(before), bands(before), bands(after)};
  Texture previous, previousMask;
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    rig.frame(frames[f], kInput);
    maskRig.frame(frames[f], kMask);
    const Texture stabilised = rig.read();
    const Texture input = asInput(frames[f]);
    if (f < 2) {
      // Warm-up: the input's alpha passes through.
      EXPECT_TRUE(channelNear(stabilised, [&](int x, int y) { return input.texel(x, y)[3]; }, 3, kByteTol));
    }
    if (f == 3) {
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int x = bandCentre(static_cast<int>(i));
        Texel expected = fieldref::stabiliserOf(input.texel(x, 100), previous.texel(x, 100), 0.28f, 1.0f);
        const Texel actual = stabilised.texel(x, 100);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(actual[ch], expected[ch], kByteTol) << "channel " << ch;
      }
      EXPECT_NEAR(stabilised.texel(bandCentre(0), 100)[3], 0.614f, kByteTol) << "0.05 moves it by 0.014";
      EXPECT_NEAR(stabilised.texel(bandCentre(1), 100)[3], 0.4f, kByteTol);
      const Texel faded = stabilised.texel(bandCentre(2), 100);
      EXPECT_GT(faded[0], 2.0f * faded[2]) << "still the old orange, not the new blue";

      // The mask reads the stabilised alpha (and smooths it once more), not the host's 0.65.
      const float p = previousMask.texel(bandCentre(0), 100)[0];
      const float c = fieldref::roundToHalf(stabilised.texel(bandCentre(0), 100)[3]);
      EXPECT_NEAR(maskRig.read().texel(bandCentre(0), 100)[0], p + (c - p) * 0.28f, kByteTol);
    }
    previous = stabilised;
    previousMask = maskRig.read();
  }
}

TEST(FieldsGl, StabiliserFiltersTheInputWhereTheRenderSizeLimitsIt) {
  // At "50%" the stabilised target is 240 x 135: each of its pixels filters four input
  // pixels, which inside a band all hold the band's colour; the smoothing rule is the same.
  const std::vector<Texel> first{grey(128, 0.5f), grey(128, 0.9f), {0.24f, 0.12f, 0.06f, 0.3f}};
  const std::vector<Texel> before{grey(128, 0.6f), grey(128, 0.9f), {0.24f, 0.12f, 0.06f, 0.3f}};
  const std::vector<Texel> after{grey(128, 0.65f), grey(128, 0.4f), {0, 0, 0.015f, 0.015f}};
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Render_Scale", 3);
  const host::Image frames[] = {bands(first), bands(before), bands(before), bands(after)};
  Texture previous;
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    rig.frame(frames[f], kInput);
    const Texture stabilised = rig.read(kW / 2, kH / 2);
    const Texture input = asInput(frames[f]);
    for (std::size_t i = 0; i < first.size(); ++i) {
      const int x = bandCentre(static_cast<int>(i));
      const Texel actual = stabilised.texel(x / 2, 50);
      const Texel expected = f < 2 ? input.texel(x, 100)
                                   : fieldref::stabiliserOf(input.texel(x, 100), previous.texel(x / 2, 50), 0.28f, 1.0f);
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(actual[ch], expected[ch], kByteTol) << "band " << i << " channel " << ch;
    }
    previous = stabilised;
  }
}

TEST(FieldsGl, RevealCountsChangedNeighbours) {
  Rig rig;
  ASSERT_TRUE(rig.ok());
  rig.set("Edge_Smooth", 0);  // the stabiliser runs for the reveal but passes the alpha on
  rig.set("Motion_Mode", 1);
  rig.set("Motion", 1);
  rig.set("Motion_Sens", 0.6f);  // thr 0.074
  rig.set("Motion_Decay", 0.92f);

  // Grey, with a black half-transparent strip where only alpha can change.
  const auto base = [](int x, int y) {
    return (x >= 250 && x < 350 && y >= 30 && y < 80) ? Texel{0, 0, 0, byte(200)} : grey(128);
  };
  auto blockOf = [](int x0, int y0, int w, int h) {
    return [=](int x, int y) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; };
  };
  const auto bigBlock = blockOf(400, 200, 20, 20);
  const host::Image first = picture(kW, kH, base);
  const host::Image second = picture(kW, kH, [&](int x, int y) { return bigBlock(x, y) ? grey(255) : base(x, y); });
  struct Pattern {
    const char* what;
    std::function<bool(int, int)> where;
    Texel changed;
    int cx, cy;
    float raw;
  };
  const Pattern patterns[] = {
      {"three in a row", blockOf(50, 50, 3, 1), grey(188), 51, 50, 0.104f},
      {"two in a row", blockOf(100, 50, 2, 1), grey(188), 100, 50, 0.0f},
      {"luma change 20/255 is above thr", blockOf(150, 50, 3, 3), grey(148), 151, 51, 1.0f},
      {"luma change 18/255 is below", blockOf(200, 50, 3, 3), grey(146), 201, 51, 0.0f},
      {"alpha change 24/255 counts 0.8 of it", blockOf(270, 50, 3, 3), {0, 0, 0, byte(176)}, 271, 51, 1.0f},
      {"alpha change 23/255 does not", blockOf(320, 50, 3, 3), {0, 0, 0, byte(177)}, 321, 51, 0.0f},
  };
  const host::Image third = picture(kW, kH, [&](int x, int y) {
    for (const Pattern& p : patterns)
      if (p.where(x, y)) return p.changed;
    return bigBlock(x, y) ? grey(255) : base(x, y);
  });

  // The first two reveal passes report nothing, whatever changed.
  for (const host::Image* pic : {&first, &second}) {
    rig.frame(*pic, kReveal);
    EXPECT_TRUE(channelNear(rig.read(), [](int, int) { return 0.0f; }, 1, 0.0f));
  }
  rig.frame(third, kReveal);
  const Texture revealed = rig.read();
  const Texture zero = Texture::filled(kW, kH, {0, 0, 0, 0});
  const fieldref::RevealUniforms u;  // thr 0.074, decay 0.92, warm
  const Texture cur = asInput(third), prev = asInput(second);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(channelNear(revealed, [&](int x, int y) { return fieldref::revealAt(cur, prev, zero, u, x, y)[ch]; },
                            ch, kByteTol));
  }
  for (const Pattern& p : patterns) EXPECT_NEAR(revealed.texel(p.cx, p.cy)[1], p.raw, kByteTol) << p.what;

  // A still frame: nothing new, the trail blurs and fades.
  rig.frame(third, kReveal);
  const Texture trail = rig.read();
  EXPECT_TRUE(channelNear(trail, [](int, int) { return 0.0f; }, 1, 0.0f));
  EXPECT_TRUE(channelNear(trail, [&](int x, int y) { return fieldref::revealAt(cur, cur, revealed, u, x, y)[0]; }, 0,
                          kByteTol));
}

}  // namespace

namespace {

// ---- the physics program on its own --------------------------------------------------------

// The pipeline writes both halves of the physics state with one draw into two targets, from
// what the gradient pass prepared; `stage` still lets a single-target draw write either
// half, with identical values.
TEST(FieldsGl, ReliefSlopesAreTheFieldsDifferencesWithTheEdgeRepeated) {
  testenv::context();
  ASSERT_TRUE(kit::ensureGlLoaded());
  constexpr int w = 24, h = 14;
  const Texture field = Texture::generate(w, h, [](int x, int y) {
    return Texel{0.1f * static_cast<float>(x % 3), 0.3f + 0.02f * static_cast<float>(x * y % 7),
                 0.05f * static_cast<float>(x) + 0.01f * static_cast<float>(y * y), 0.7f - 0.03f * static_cast<float>(y)};
  });
  kit::RenderTarget fieldTarget, slopes;
  ASSERT_TRUE(fieldTarget.create(w, h, GL_RGBA32F) && slopes.create(w, h, GL_RGBA32F));
  glBindTexture(GL_TEXTURE_2D, fieldTarget.texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, field.rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  kit::Quad quad;
  kit::Program program;
  ASSERT_TRUE(quad.create());
  ASSERT_TRUE(program.compile(glsl::pass_quad_vertex, glsl::fields_relief_slopes));
  program.use();
  pass::drawPass(program, quad, slopes, {{"fieldTex", fieldTarget.texture()}});

  const Texture out = readRegion(slopes.framebuffer(), w, h);
  auto at = [&](int x, int y) { return field.texel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Texel x1 = at(x + 2, y), x0 = at(x - 2, y), y1 = at(x, y + 2), y0 = at(x, y - 2);
      const Texel expected{0.65f * (x1[2] - x0[2]) + 0.35f * (x1[1] - x0[1]),
                           0.65f * (y1[2] - y0[2]) + 0.35f * (y1[1] - y0[1]), x1[3] - x0[3], y1[3] - y0[3]};
      for (int ch = 0; ch < 4; ++ch) {
        EXPECT_NEAR(out.texel(x, y)[ch], expected[ch], 1e-6f) << "texel " << x << ", " << y << " channel " << ch;
      }
    }
  for (kit::RenderTarget* t : {&fieldTarget, &slopes}) t->release();
  program.release();
  quad.release();
}

TEST(FieldsGl, PhysicsProgramWritesEitherHalfByStage) {
  testenv::context();
  ASSERT_TRUE(kit::ensureGlLoaded());
  constexpr int w = 64, h = 36;
  auto texture = [&](const std::function<Texel(float, float)>& f) {
    kit::RenderTarget t;
    EXPECT_TRUE(t.create(w, h, GL_RGBA32F));
    const Texture data = Texture::generate(w, h, [&](int x, int y) {
      return f((static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h);
    });
    glBindTexture(GL_TEXTURE_2D, t.texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, data.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
  };
  // A blob moved since last frame, with some velocity and spring state left over.
  kit::RenderTarget field = texture([](float u, float v) {
    const float g = std::exp(-((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 20.0f);
    return Texel{g, g, g, 0.3f + 0.2f * u};
  });
  kit::RenderTarget phys = texture([](float u, float v) { return Texel{0.2f * u, -0.1f * v, 0.01f * u, -0.02f * v}; });
  kit::RenderTarget companion = texture([](float u, float v) {
    const float g = std::exp(-((u - 0.47f) * (u - 0.47f) + (v - 0.5f) * (v - 0.5f)) * 20.0f);
    return Texel{0.1f * v, 0.05f * u, g, 0.3f + 0.2f * u};
  });
  constexpr int border = 4;
  kit::RenderTarget outA, outB, single, gradient, neighbour;
  ASSERT_TRUE(outA.create(w, h, GL_RGBA32F) && outB.create(w, h, GL_RGBA32F) && single.create(w, h, GL_RGBA32F));
  ASSERT_TRUE(gradient.create(w + 2 * border, h + 2 * border, GL_RGBA32F) &&
              neighbour.create(w + 2 * border, h + 2 * border, GL_RGBA32F));
  kit::Quad quad;
  kit::Program gradientProgram, program;
  ASSERT_TRUE(quad.create());
  ASSERT_TRUE(gradientProgram.compile(glsl::pass_quad_vertex, glsl::fields_physics_gradient));
  ASSERT_TRUE(program.compile(glsl::pass_quad_vertex, glsl::fields_physics));

  const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  auto twoOutputs = [&](const kit::RenderTarget& first, const kit::RenderTarget& second) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.texture(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second.texture(), 0);
    glDrawBuffers(2, buffers);
    return fbo;
  };
  const GLuint prepared = twoOutputs(gradient, neighbour);
  const GLuint both = twoOutputs(outA, outB);

  const GLuint units[5] = {field.texture(), phys.texture(), companion.texture(), gradient.texture(),
                           neighbour.texture()};
  auto drawWith = [&](GLuint fbo, int vw, int vh, int unitCount) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, vw, vh);
    for (int u = 0; u < unitCount; ++u) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glBindTexture(GL_TEXTURE_2D, units[u]);
    }
    quad.draw();
    for (int u = 0; u < unitCount; ++u) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
  };
  gradientProgram.use();
  gradientProgram.setInt("fieldTex", 0);
  gradientProgram.setInt("physTex", 1);
  gradientProgram.setInt("physVTex", 2);
  gradientProgram.setInt("border", border);
  drawWith(prepared, w + 2 * border, h + 2 * border, 3);

  auto draw = [&](GLuint fbo, float stage) {
    program.use();
    program.setInt("fieldTex", 0);
    program.setInt("physTex", 1);
    program.setInt("physVTex", 2);
    program.setInt("gradientTex", 3);
    program.setInt("neighbourTex", 4);
    program.setInt("border", border);
    program.setVec2("fieldTexel", 1.0f / w, 1.0f / h);
    program.setFloat("dt", 1.0f / 60.0f);
    program.setFloat("warm", 1.0f);
    program.setFloat("inertia", 1.0f);
    program.setFloat("stage", stage);
    drawWith(fbo, w, h, 5);
  };
  auto read = [&](const kit::RenderTarget& t) { return readRegion(t.framebuffer(), w, h); };


  draw(both, 1.0f);
  const Texture physHalf = read(outA), companionHalf = read(outB);
  draw(single.framebuffer(), 1.0f);
  EXPECT_EQ(read(single).rgba, physHalf.rgba) << "stage 1 writes the physTex half";
  draw(single.framebuffer(), 0.0f);
  EXPECT_EQ(read(single).rgba, companionHalf.rgba) << "stage 0 writes the physVTex half";
  // And the halves are what the formulas give.
  const Texture f = read(field), p = read(phys), c = read(companion);
  const fieldref::PhysicsTexels expected = fieldref::physicsAt(f, p, c, {}, 32, 18);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_NEAR(physHalf.texel(32, 18)[ch], expected.phys[ch], 1e-3f) << ch;
    EXPECT_NEAR(companionHalf.texel(32, 18)[ch], expected.companion[ch], 1e-3f) << ch;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &both);
  glDeleteFramebuffers(1, &prepared);
  for (kit::RenderTarget* t : {&field, &phys, &companion, &outA, &outB, &single, &gradient, &neighbour}) t->release();
  gradientProgram.release();
  program.release();
  quad.release();
}

}  // namespace
