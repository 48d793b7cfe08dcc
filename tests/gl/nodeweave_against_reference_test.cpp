// Frames drawn by the built Nodeweave plug-in, driven through plugMain like a host, against
// the CPU reference of the network. The framework's own stages are set to rest (no inertia,
// Studio 3D, motion reveal, debris, stabilisation; full render scale) so that the picture is
// the effect's alone. On failure the actual, expected and diff images are written as PNG.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gl_debug.h"
#include "gl_test_env.h"
#include "host/gl_context.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "host/plugin_library.h"
#include "reference/nodeweave_reference.h"

namespace {


// With FX_DEMO_CLOCK the shader clock is the host time, so the wobble is known exactly.
constexpr double kHostTime = 3.25;
// What the host leaves in the allocation beyond the picture (see host::InputTexture).
constexpr ref::Vec4 kPadding = {1.0f, 0.0f, 1.0f, 1.0f};

// A subject to key: an opaque ellipse with colour ramps and a checker, on a mostly
// transparent surround with faint half-transparent stripes.
host::Image makePicture(int w, int h) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(w);
      const float fy = static_cast<float>(y) / static_cast<float>(h);
      const float ex = (fx - 0.5f) / 0.3f, ey = (fy - 0.5f) / 0.4f;
      const bool subject = ex * ex + ey * ey < 1.0f;
      const float a = subject ? 1.0f : (x % 7 == 0 ? 0.25f : 0.0f);
      const bool check = ((x * 24 / w) + (y * 24 / h)) % 2 == 0;
      float* p = img.at(x, y);
      p[0] = a * fx;
      p[1] = a * fy;
      p[2] = a * (check ? 0.5f : 0.05f);
      p[3] = a;
    }
  return img;
}

ref::FloatImage toRef(const host::Image& img) {
  ref::FloatImage out;
  out.width = img.width;
  out.height = img.height;
  out.rgba = img.rgba;
  return out;
}

host::Image toHost(const ref::FloatImage& img) {
  host::Image out;
  out.width = img.width;
  out.height = img.height;
  out.rgba = img.rgba;
  return out;
}

// Opaque picture of the largest channel difference, amplified four times.
host::Image diffImage(const host::Image& a, const ref::FloatImage& b) {
  host::Image d = host::Image::filled(a.width, a.height, 0, 0, 0, 1);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      float m = 0.0f;
      for (int c = 0; c < 4; ++c) m = std::max(m, std::fabs(a.at(x, y)[c] - b.at(x, y)[c]));
      float* p = d.at(x, y);
      p[0] = p[1] = p[2] = std::min(1.0f, 4.0f * m);
    }
  return d;
}

void writeFailureImages(const std::string& name, const host::Image& actual, const ref::FloatImage& expected) {
  const host::Image e = toHost(expected), d = diffImage(actual, expected);
  testenv::writeFailureImages("nodeweave_reference", name, {{"actual", &actual}, {"expected", &e}, {"diff", &d}});
}

struct Case {
  const char* name;
  int width, height;      // output and picture size
  int padX, padY;         // allocation beyond the picture
  ref::NodeweaveParams p;
};

// Test names and messages show the look, not the bytes of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
  std::vector<Case> list;
  // Defaults: full frame, dimmed and tinted, the densest network that still has gaps.
  list.push_back({"defaults_1280x720", 1280, 720, 0, 0, {}});
  Case white{"white_dense_long_links", 960, 540, 0, 0, {}};
  white.p.mode = 1;
  white.p.cell = 30;
  white.p.density = 1;
  white.p.link = 3;
  white.p.hue = 0.15f;
  list.push_back(white);
  // Subject from alpha, with an allocation larger than the picture.
  Case person{"person_alpha_padded", 640, 360, 16, 8, {}};
  person.p.scope = 1;
  person.p.cell = 40;
  person.p.link = 1.2f;
  person.p.fill = 1;
  list.push_back(person);
  Case luma{"person_luma_key_half_mix", 854, 480, 10, 10, {}};
  luma.p.scope = 1;
  luma.p.maskSource = 1;
  luma.p.lumaKey = 0.3f;
  luma.p.cell = 24;
  luma.p.mix = 0.6f;
  luma.p.density = 0.5f;
  list.push_back(luma);
  return list;
}

class NodeweaveReferenceGl : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string error;
    context_ = testenv::createContext(&error);
    ASSERT_TRUE(context_) << error;
    ASSERT_TRUE(context_->makeCurrent());
    ASSERT_TRUE(host::loadHostGl(&error)) << error;
    // The clock mode is fixed on the library's first frame, and a fresh copy starts anew.
    const char* old = std::getenv("FX_DEMO_CLOCK");
    savedClock_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("FX_DEMO_CLOCK", "1", 1);
    lib_ = host::PluginLibrary::load(TARNFX_PLUGIN_PATH, /*fresh=*/true, &error);
    ASSERT_TRUE(lib_) << error;
    ASSERT_TRUE(lib_->initialise(&error)) << error;
  }
  void TearDown() override {
    lib_.reset();
    savedClock_ ? setenv("FX_DEMO_CLOCK", savedClock_->c_str(), 1) : unsetenv("FX_DEMO_CLOCK");
    context_.reset();
  }

  // One frame of the plug-in with the effect's parameters of `p` and the framework at rest.
  host::Image draw(const Case& c, const host::Image& picture) {
    host::HostFramebuffer out = host::HostFramebuffer::create(c.width, c.height);
    host::InputTexture input = host::InputTexture::create(picture, c.width + c.padX, c.height + c.padY);
    host::Image frame;
    {
      auto instance = host::PluginInstance::create(*lib_, out);
      EXPECT_TRUE(instance);
      if (instance) {
        const std::pair<const char*, float> settings[] = {
            {"Mode", c.p.mode},     {"Cell", c.p.cell},           {"Density", c.p.density},
            {"Link", c.p.link},     {"Hue", c.p.hue},             {"Fill", c.p.fill},
            {"Volume_3D", 0.0f},    {"Mix", c.p.mix},             {"Scope", c.p.scope},
            {"Mask_Source", c.p.maskSource}, {"Luma_Key", c.p.lumaKey},
            // The framework at rest: nothing moves or lights the picture, no debris, no
            // steadied alpha, and the effect drawn at the output size.
            {"Inertia", 0.0f},      {"Studio_3D", 0.0f},          {"Motion_Mode", 0.0f},
            {"Edge_Smooth", 0.0f},  {"Debris", 0.0f},             {"Material", 0.0f},
            {"Render_Scale", 1.0f},
        };
        for (const auto& [name, value] : settings) EXPECT_TRUE(instance->setParam(name, value)) << name;
        EXPECT_EQ(instance->setTime(kHostTime), ffgl::FF_SUCCESS);
        EXPECT_EQ(instance->process(&input, out), ffgl::FF_SUCCESS);
        frame = out.read();
        EXPECT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
      }
    }
    input.release();
    out.release();
    return frame;
  }

  std::unique_ptr<host::GlContext> context_;
  std::unique_ptr<host::PluginLibrary> lib_;
  std::optional<std::string> savedClock_;
};

TEST_P(NodeweaveReferenceGl, DrawnFrameMatchesTheReference) {
  const Case& c = GetParam();
  const host::Image picture = makePicture(c.width, c.height);
  const host::Image actual = draw(c, picture);
  ASSERT_EQ(actual.width, c.width);
  ASSERT_EQ(actual.height, c.height);

  const ref::SourceTexture src(toRef(picture), c.width + c.padX, c.height + c.padY, kPadding);
  const ref::NodeweaveFrame expected =
      ref::renderNodeweave(src, c.width, c.height, static_cast<float>(kHostTime), c.p);
  const ref::FrameComparison r = ref::compareNetworkFrames(toRef(actual), expected);
  // The figures, for --gtest_output=xml: how close the driver comes to the formulas.
  RecordProperty("quiet_match_share", std::to_string(r.quietMatchShare));
  RecordProperty("network_share", std::to_string(r.actualNetworkShare));
  RecordProperty("reference_network_share", std::to_string(r.expectedNetworkShare));
  RecordProperty("gross_diff_share", std::to_string(r.grossDiffShare));
  // A comparison that passes only because nothing was drawn proves nothing.
  EXPECT_GT(r.expectedNetworkShare, 0.005);
  EXPECT_TRUE(r.ok()) << c.name << ":\n" << r.failures;
  if (!r.ok()) writeFailureImages(c.name, actual, expected.color);
}

// White with no fill: the network alone on 0.97 grey, where anything drawn stands out.
ref::NodeweaveParams whiteWithoutFill() {
  ref::NodeweaveParams p;
  p.mode = 1;
  p.fill = 0;
  return p;
}

// Two active points of neighbouring cells, (c, r) and (c + 1, r), and nothing else: the
// input is opaque only in small discs around them. Found by search so that no third point
// lies near either disc.
struct Pair {
  ref::Vec2 a, b;  // P space
};
std::optional<Pair> isolatedPair(int w, int h, float cs, float time) {
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const int cols = static_cast<int>(aspect / cs), rows = static_cast<int>(1.0f / cs);
  const auto cell = [](int x, int y) { return ref::Vec2{static_cast<float>(x), static_cast<float>(y)}; };
  for (int r = 2; r < rows - 2; ++r)
    for (int c = 2; c < cols - 3; ++c) {
      const ref::Vec2 a = ref::pointPosition(cell(c, r), cs, time);
      const ref::Vec2 b = ref::pointPosition(cell(c + 1, r), cs, time);
      bool alone = true;
      for (int y = r - 2; y <= r + 2 && alone; ++y)
        for (int x = c - 2; x <= c + 3 && alone; ++x) {
          if (y == r && (x == c || x == c + 1)) continue;
          const ref::Vec2 q = ref::pointPosition(cell(x, y), cs, time);
          for (const ref::Vec2& p : {a, b})
            if (std::hypot(q.x - p.x, q.y - p.y) * static_cast<float>(h) < 8.0f) alone = false;
        }
      if (alone) return Pair{a, b};
    }
  return std::nullopt;
}

host::Image twoOpaqueDiscs(int w, int h, const Pair& pair) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (const ref::Vec2& p : {pair.a, pair.b}) {
        // P space is pixels divided by the height.
        const float dx = static_cast<float>(x) + 0.5f - p.x * static_cast<float>(h);
        const float dy = static_cast<float>(y) + 0.5f - p.y * static_cast<float>(h);
        if (dx * dx + dy * dy < 9.0f) std::fill(img.at(x, y), img.at(x, y) + 4, 1.0f);
      }
  return img;
}

TEST_F(NodeweaveReferenceGl, AnIsolatedLinkFadesWithItsLength) {
  // White with no tint: the only thing drawn on 0.97 grey is one link and its two dots, which
  // the reference gives exactly. The link strength runs from 1 at length 0 to 0.5 at the
  // longest allowed length: tried with the link far below and just below that length.
  Case c{"isolated_link", 480, 270, 0, 0, whiteWithoutFill()};
  c.p.density = 1;
  c.p.cell = 80;
  c.p.scope = 1;
  const float cs = c.p.cell / 1080.0f;
  const std::optional<Pair> pair = isolatedPair(c.width, c.height, cs, static_cast<float>(kHostTime));
  ASSERT_TRUE(pair);
  const float length = std::hypot(pair->b.x - pair->a.x, pair->b.y - pair->a.y);
  const host::Image picture = twoOpaqueDiscs(c.width, c.height, *pair);
  const ref::SourceTexture src(toRef(picture));
  for (float share : {length / (3.0f * cs), 0.97f}) {
    c.p.link = length / (share * cs);
    SCOPED_TRACE("length / longest = " + std::to_string(share));
    const host::Image actual = draw(c, picture);
    ASSERT_EQ(actual.width, c.width);
    const ref::NodeweaveFrame expected =
        ref::renderNodeweave(src, c.width, c.height, static_cast<float>(kHostTime), c.p);
    // The link is there: halfway between the dots a pixel within half a pixel of its line.
    const int mx = static_cast<int>(0.5f * (pair->a.x + pair->b.x) * static_cast<float>(c.height));
    const int my = static_cast<int>(0.5f * (pair->a.y + pair->b.y) * static_cast<float>(c.height));
    float midway = 0.0f, worst = 0.0f;
    for (int y = my - 1; y <= my + 1; ++y)
      for (int x = mx - 1; x <= mx + 1; ++x)
        midway = std::max(midway, expected.network[static_cast<std::size_t>(y) * c.width + x]);
    EXPECT_GT(midway, 0.15f);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(actual.at(x, y)[k] - expected.color.at(x, y)[k]));
    EXPECT_LE(worst, 3.0f / 255.0f);
    if (worst > 3.0f / 255.0f) writeFailureImages(c.name, actual, expected.color);
  }
}

// A Density as far as can be from the hash that every point of a w x h picture's cells (and
// of the cells around them that pixels read) compares with it, in [low, high]: no rounding of
// the hash can then switch a point on or off.
float densityClearOfEveryHash(int w, int h, float cs, float low, float high) {
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  std::vector<float> hashes = {low, high};
  for (int y = -2; y <= static_cast<int>(1.0f / cs) + 3; ++y)
    for (int x = -2; x <= static_cast<int>(aspect / cs) + 3; ++x) {
      const float v = ref::hash21({2.1f * static_cast<float>(x), 2.1f * static_cast<float>(y)});
      if (v > low && v < high) hashes.push_back(v);
    }
  std::sort(hashes.begin(), hashes.end());
  float best = low, gap = 0.0f;
  for (std::size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i] - hashes[i - 1] > gap) {
      gap = hashes[i] - hashes[i - 1];
      best = 0.5f * (hashes[i] + hashes[i - 1]);
    }
  }
  return best;
}

TEST_F(NodeweaveReferenceGl, AMostlyInactiveNetworkMatchesTheReferencePixelForPixel) {
  // Few points on, on the largest cells, with the longest links: a point that is off must
  // leave neither a dot nor a link anywhere in the picture, which the whole-frame statistics
  // above would not notice.
  Case c{"mostly_inactive", 640, 360, 0, 0, whiteWithoutFill()};
  c.p.cell = 60;
  c.p.link = 3;
  c.p.density = densityClearOfEveryHash(c.width, c.height, c.p.cell / 1080.0f, 0.08f, 0.2f);
  const host::Image picture = makePicture(c.width, c.height);
  const host::Image actual = draw(c, picture);
  ASSERT_EQ(actual.width, c.width);
  const ref::NodeweaveFrame expected =
      ref::renderNodeweave(ref::SourceTexture(toRef(picture)), c.width, c.height, static_cast<float>(kHostTime), c.p);
  // Pixel by pixel: where the reference has no network within one pixel nothing may be drawn
  // (3/255 of rounding), and elsewhere the hash's rounding may move an edge by a fraction of
  // a pixel but no dot or link may be missing or added (0.25, as in the statistics above).
  auto quiet = [&](int x, int y) {
    for (int j = std::max(y - 1, 0); j <= std::min(y + 1, c.height - 1); ++j)
      for (int i = std::max(x - 1, 0); i <= std::min(x + 1, c.width - 1); ++i)
        if (expected.network[static_cast<std::size_t>(j) * c.width + i] > 0.0f) return false;
    return true;
  };
  int drawnInQuiet = 0, farOff = 0;
  float worstQuiet = 0.0f;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      float d = 0.0f;
      for (int k = 0; k < 4; ++k) d = std::max(d, std::fabs(actual.at(x, y)[k] - expected.color.at(x, y)[k]));
      if (quiet(x, y)) {
        worstQuiet = std::max(worstQuiet, d);
        drawnInQuiet += d > 3.0f / 255.0f ? 1 : 0;
      }
      farOff += d > 0.25f ? 1 : 0;
    }
  EXPECT_EQ(drawnInQuiet, 0) << "worst " << worstQuiet << " (Density " << c.p.density << ")";
  EXPECT_EQ(farOff, 0);
  if (drawnInQuiet > 0 || farOff > 0) writeFailureImages(c.name, actual, expected.color);
}

INSTANTIATE_TEST_SUITE_P(Looks, NodeweaveReferenceGl, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
