#pragma once
// What the analysis-field tests share: the field_probe test effect (which copies a chosen
// field target into an RGBA32F host framebuffer after each frame) driven frame by frame,
// the pictures they feed it, and channel-by-channel comparisons with values computed from
// the pass formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gl_test_env.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "host/plugin_library.h"
#include "kit/gl.h"
#include "reference/field_reference.h"

namespace fieldtest {

using fieldref::Texel;
using fieldref::Texture;

// A 480 x 270 output gives a 480 x 270 field: one host pixel per field texel.
inline constexpr int kW = 480;
inline constexpr int kH = 270;
inline constexpr double k60 = 1.0 / 60.0;
inline constexpr double k30 = 1.0 / 30.0;
// Values stored in the RGBA16F fields: a half float near 1 has steps of 2^-11, and llvmpipe
// rounds towards zero when it stores one, so two stores in a row can be two steps off.
inline constexpr float kHalfTol = 1.5e-3f;
// Values computed from the RGBA8 input through a linear filter: llvmpipe filters 8-bit
// textures in 8-bit fixed point, so each filtered read is only good to about 1/255.
inline constexpr float kFilteredTol = 2.0f / 255.0f + kHalfTol;
// RGBA8 targets: one step of 8 bits plus rounding on the way in and out.
inline constexpr float kByteTol = 1.5f / 255.0f;

enum Probe { kOff, kMask, kMotion, kPhys, kPhysCompanion, kInertia, kInput, kReveal };

inline float byte(int v) { return static_cast<float>(v) / 255.0f; }

// A host::Image filled texel by texel (premultiplied RGBA, row 0 at the bottom).
inline host::Image picture(int w, int h, const std::function<Texel(int, int)>& texelAt) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Texel t = texelAt(x, y);
      std::copy(t.begin(), t.end(), img.at(x, y));
    }
  return img;
}

inline host::Image uniform(float r, float g, float b, float a, int w = kW, int h = kH) {
  return host::Image::filled(w, h, r, g, b, a);
}

// The picture as the RGBA8 input texture holds it.
inline Texture asInput(const host::Image& img) {
  Texture t;
  t.width = img.width;
  t.height = img.height;
  t.rgba = img.rgba;
  return fieldref::storedAsUnorm8(t);
}

inline Texel at(const Texture& t, int x, int y) { return t.texel(x, y); }

// The bottom-left w x h pixels of a host framebuffer, as floats.
inline Texture readRegion(GLuint fbo, int w, int h) {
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
inline Worst worstChannel(const Texture& actual, const std::function<float(int, int)>& expected, int c,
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
inline ::testing::AssertionResult channelNear(const Texture& actual, const std::function<float(int, int)>& expected, int c,
                                       float tol, const TexelFilter& skip = nullptr) {
  const Worst w = worstChannel(actual, expected, c, skip);
  if (w.diff <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "channel " << c << " at " << w.x << "," << w.y << ": " << w.actual
                                       << " expected " << w.expected << " (tolerance " << tol << ")";
}


// ---- pictures -----------------------------------------------------------------------------

// A cut-out subject: a soft-edged ellipse centred at (cx, cy) in uv, coloured by position,
// on a transparent surround.
inline host::Image cutOut(float cx = 0.45f, float cy = 0.5f, int w = kW, int h = kH) {
  return picture(w, h, [=](int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    const float ex = (u - cx) / 0.18f, ey = (v - cy) / 0.3f;
    const float a = std::clamp((1.0f - std::sqrt(ex * ex + ey * ey)) * 5.0f, 0.0f, 1.0f);
    return Texel{a * u, a * (1.0f - v), a * 0.5f, a};
  });
}

// Vertical bands 40 pixels wide, band i filled with texel bands[i] (the last one repeats).
inline host::Image bands(const std::vector<Texel>& texels, int w = kW, int h = kH) {
  return picture(w, h, [&](int x, int) { return texels[std::min<std::size_t>(x / 40, texels.size() - 1)]; });
}
inline int bandCentre(int i) { return i * 40 + 20; }

inline Texel grey(int level, float alpha = 1.0f) {
  const float v = byte(level) * alpha;
  return {v, v, v, alpha};
}

inline float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace fieldtest
