// The Nodeweave effect's looks through plugMain: values that follow directly from its
// formulas, the render scale and the field history across a scale change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "gl_test_env.h"

namespace {

// Line colour at the default hue: hsv(0.6, 0.75, 0.85).
constexpr float kLine[3] = {0.2125f, 0.4675f, 0.85f};
constexpr float kTol8 = 1.5f / 255.0f;  // 8-bit framebuffer rounding

class NodeweaveLooks : public ::testing::Test {
 protected:
  // One library for the suite, its shader clock on host time so frames are repeatable (the
  // library decides the clock mode on its first frame).
  static void SetUpTestSuite() {
    setenv("FX_DEMO_CLOCK", "1", 1);
    lib_ = testenv::loadNodeweave().release();
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
    unsetenv("FX_DEMO_CLOCK");
  }

  struct Render {
    host::Image image;
    std::uint32_t result;
  };
  // One frame of a fresh instance at w x h over `input` with the given parameters.
  Render render(int w, int h, const host::Image& picture, const std::map<std::string, float>& params,
                int frames = 1) {
    EXPECT_TRUE(lib_);
    auto fb = host::HostFramebuffer::create(w, h);
    auto input = host::InputTexture::create(picture, picture.width, picture.height);
    Render r{};
    {
      auto inst = host::PluginInstance::create(*lib_, fb);
      EXPECT_TRUE(inst);
      if (!inst) return r;
      for (const auto& [name, value] : params) EXPECT_TRUE(inst->setParam(name, value)) << name;
      for (int i = 0; i < frames; ++i) {
        inst->setTime(2.0 + i / 60.0);
        r.result = inst->process(&input, fb);
      }
      r.image = fb.read();
    }
    input.release();
    fb.release();
    return r;
  }

  static host::PluginLibrary* lib_;
};
host::PluginLibrary* NodeweaveLooks::lib_ = nullptr;

// Share of pixels that differ from `colour` by more than `tol` in any channel.
double shareDifferentFrom(const host::Image& img, const float* colour, float tol) {
  std::size_t n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const float* p = img.at(x, y);
      for (int c = 0; c < 4; ++c)
        if (std::fabs(p[c] - colour[c]) > tol) {
          ++n;
          break;
        }
    }
  return static_cast<double>(n) / (static_cast<double>(img.width) * img.height);
}

TEST_F(NodeweaveLooks, DefaultLookDimsAndTintsTheBackground) {
  const float grey = 0.8f;
  const Render r = render(640, 360, host::Image::filled(640, 360, grey, grey, grey, 1.0f), {{"Cell", 40.0f}});
  ASSERT_EQ(r.result, 0u);
  // Away from the network: 60 % of the source, moved a quarter of the way to the line colour.
  float background[4];
  for (int c = 0; c < 3; ++c) background[c] = 0.75f * 0.6f * grey + 0.25f * kLine[c];
  background[3] = 1.0f;
  const double network = shareDifferentFrom(r.image, background, kTol8);
  EXPECT_GT(network, 0.02);  // there is a network
  EXPECT_LT(network, 0.5);   // and mostly background between its lines
  EXPECT_TRUE(testenv::validPremultiplied(r.image));
}

TEST_F(NodeweaveLooks, MixZeroGivesTheInput) {
  const Render r = render(320, 180, host::Image::filled(320, 180, 0.3f, 0.2f, 0.1f, 0.5f), {{"Mix", 0.0f}});
  ASSERT_EQ(r.result, 0u);
  const float input[4] = {0.3f, 0.2f, 0.1f, 0.5f};
  EXPECT_EQ(shareDifferentFrom(r.image, input, kTol8), 0.0);
}

TEST_F(NodeweaveLooks, WhiteIsOpaqueAndOverlayOverTransparencyShowsOnlyTheNetwork) {
  const host::Image clear = host::Image::filled(640, 360, 0, 0, 0, 0);
  const Render white = render(640, 360, clear, {{"Mode", 1.0f}, {"Cell", 40.0f}});
  ASSERT_EQ(white.result, 0u);
  for (int y = 0; y < white.image.height; y += 7)
    for (int x = 0; x < white.image.width; x += 7) ASSERT_NEAR(white.image.at(x, y)[3], 1.0f, kTol8);

  const Render overlay = render(640, 360, clear, {{"Cell", 40.0f}});
  ASSERT_EQ(overlay.result, 0u);
  const float transparent[4] = {0, 0, 0, 0};
  const double shown = shareDifferentFrom(overlay.image, transparent, kTol8);
  EXPECT_GT(shown, 0.01);
  EXPECT_LT(shown, 0.5);
  // Where anything shows, its straight colour is the tinted line colour family: between a
  // quarter (tint over black) and 0.8 (full line) of the line colour.
  for (int y = 0; y < overlay.image.height; ++y)
    for (int x = 0; x < overlay.image.width; ++x) {
      const float* p = overlay.image.at(x, y);
      if (p[3] < 0.5f) continue;
      const float k = p[2] / p[3] / kLine[2];
      ASSERT_GT(k, 0.24f) << x << "," << y;
      ASSERT_LT(k, 0.81f) << x << "," << y;
      EXPECT_NEAR(p[0] / p[3], k * kLine[0], 0.03f);
      EXPECT_NEAR(p[1] / p[3], k * kLine[1], 0.03f);
    }
  EXPECT_TRUE(testenv::validPremultiplied(overlay.image));
}

// Centre of the pixels near the lower-left corner that show the dot of cell (0, 0).
bool cornerDot(const host::Image& img, const float* background, int reach, float* cx, float* cy) {
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < reach; ++y)
    for (int x = 0; x < reach; ++x) {
      const float* p = img.at(x, y);
      if (std::fabs(p[0] - background[0]) + std::fabs(p[1] - background[1]) + std::fabs(p[2] - background[2]) >
          0.1f) {
        sx += x + 0.5;
        sy += y + 0.5;
        n += 1;
      }
    }
  if (n == 0) return false;
  *cx = static_cast<float>(sx / n);
  *cy = static_cast<float>(sy / n);
  return true;
}

TEST_F(NodeweaveLooks, DensityZeroLeavesTheDotOfCellZeroAndCellsScaleWithHeight) {
  const float grey = 0.5f;
  float background[4];
  for (int c = 0; c < 3; ++c) background[c] = 0.75f * 0.6f * grey + 0.25f * kLine[c];
  background[3] = 1.0f;
  float pos[2][2];
  const int heights[2] = {270, 540};
  for (int i = 0; i < 2; ++i) {
    const int h = heights[i], w = h * 16 / 9;
    const Render r =
        render(w, h, host::Image::filled(w, h, grey, grey, grey, 1.0f), {{"Density", 0.0f}, {"Cell", 60.0f}});
    ASSERT_EQ(r.result, 0u);
    // Hardly anything but the background: a few cells hash to exactly zero.
    EXPECT_LT(shareDifferentFrom(r.image, background, 0.05f), 0.002);
    ASSERT_TRUE(cornerDot(r.image, background, h / 10, &pos[i][0], &pos[i][1])) << "no dot at " << h;
  }
  // The dot sits at (0.1 + 0.1 sin(0.7 t), 0.1 + 0.1 cos(0.6 t)) cells, t = 2 s, and a cell
  // is Cell / 1080 of the picture height: twice the height, twice as far from the corner.
  const float t = 2.0f, cellPx = 60.0f / 1080.0f * 270.0f;
  EXPECT_NEAR(pos[0][0], (0.1f + 0.1f * std::sin(0.7f * t)) * cellPx, 1.0f);
  EXPECT_NEAR(pos[0][1], (0.1f + 0.1f * std::cos(0.6f * t)) * cellPx, 1.0f);
  EXPECT_NEAR(pos[1][0], 2.0f * pos[0][0], 1.0f);
  EXPECT_NEAR(pos[1][1], 2.0f * pos[0][1], 1.0f);
}

TEST_F(NodeweaveLooks, LinkLimitsHowManyPairsAreJoined) {
  const host::Image picture = host::Image::filled(640, 360, 0.5f, 0.5f, 0.5f, 1.0f);
  float background[4];
  for (int c = 0; c < 3; ++c) background[c] = 0.75f * 0.6f * 0.5f + 0.25f * kLine[c];
  background[3] = 1.0f;
  double share[3];
  const float links[3] = {0.5f, 1.8f, 3.0f};
  for (int i = 0; i < 3; ++i) {
    const Render r = render(640, 360, picture, {{"Link", links[i]}, {"Cell", 40.0f}, {"Density", 1.0f}});
    ASSERT_EQ(r.result, 0u);
    share[i] = shareDifferentFrom(r.image, background, kTol8);
  }
  // Half a cell joins almost no neighbours (points are at least 0.2 cells apart but mostly
  // about one cell), 3 cells joins every adjacent pair: more links, more line pixels.
  EXPECT_LT(share[0], share[1] * 0.7);
  EXPECT_LT(share[1], share[2]);
}

// Bilinear upscale by two, as GL's linear filter samples a half-size texture.
host::Image upscale2(const host::Image& src) {
  host::Image out = host::Image::filled(src.width * 2, src.height * 2, 0, 0, 0, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / 2.0f - 0.5f, v = (static_cast<float>(y) + 0.5f) / 2.0f - 0.5f;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) {
          return src.at(std::clamp(xx, 0, src.width - 1), std::clamp(yy, 0, src.height - 1))[c];
        };
        const float a = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
        const float b = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
        out.at(x, y)[c] = a * (1 - fy) + b * fy;
      }
    }
  return out;
}

TEST_F(NodeweaveLooks, HalfScaleIsTheHalfSizeRenderUpscaled) {
  // Lines and dots are sized by the internal resolution, so at "50%" they are twice as
  // thick as at "Full": the half-size render, upscaled, is the same picture.
  const Render half = render(640, 360, host::Image::filled(640, 360, 0.6f, 0.5f, 0.4f, 1.0f),
                             {{"Render_Scale", 3.0f}, {"Cell", 40.0f}});
  const Render small = render(320, 180, host::Image::filled(320, 180, 0.6f, 0.5f, 0.4f, 1.0f),
                              {{"Render_Scale", 1.0f}, {"Cell", 40.0f}});
  ASSERT_EQ(half.result, 0u);
  ASSERT_EQ(small.result, 0u);
  const host::Image expected = upscale2(small.image);
  std::size_t off = 0;
  double sum = 0;
  for (std::size_t i = 0; i < expected.rgba.size(); ++i) {
    const float d = std::fabs(expected.rgba[i] - half.image.rgba[i]);
    sum += d;
    if (d > 0.1f) ++off;
  }
  // Tolerance: the two renders agree except where 8-bit rounding of the scaled target and of
  // the output meet a steep line edge; a wrong scale or size would differ along every line.
  EXPECT_LT(sum / static_cast<double>(expected.rgba.size()), 0.004);
  EXPECT_LT(static_cast<double>(off) / static_cast<double>(expected.rgba.size()), 0.01);
}

}  // namespace

namespace {

TEST(RenderScaleChange, KeepsTheFieldTargetsAndTheirHistory) {
  auto lib = testenv::loadTestEffect("field_probe");
  ASSERT_TRUE(lib);
  auto fb = host::HostFramebuffer::create(480, 270, 0x8814 /*GL_RGBA32F*/);
  auto input = host::InputTexture::create(host::Image::filled(480, 270, 1, 1, 1, 1), 480, 270);
  {
    auto inst = host::PluginInstance::create(*lib, fb);
    ASSERT_TRUE(inst);
    ASSERT_TRUE(inst->setParam("Probe", 1.0f));  // the smoothed mask
    ASSERT_TRUE(inst->setParam("Render_Scale", 1.0f));
    int frame = 0;
    auto step = [&]() {
      inst->setTime(frame++ / 60.0);
      EXPECT_EQ(inst->process(&input, fb), 0u);
      return fb.read().at(240, 135)[0];
    };
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(step(), 1.0f, 1e-3f);
    // A small alpha change is blended into the history at the smoothing rate; had the field
    // targets been made anew, the first frames would take it unsmoothed.
    input.update(host::Image::filled(480, 270, 0.9f, 0.9f, 0.9f, 0.9f));
    ASSERT_TRUE(inst->setParam("Render_Scale", 3.0f));
    const float r = step();
    EXPECT_GT(r, 0.92f);
    EXPECT_LT(r, 0.99f);
  }
  input.release();
  fb.release();
}

}  // namespace
