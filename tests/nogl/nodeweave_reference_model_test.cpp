// Sanity of the CPU reference of the network: looks whose values follow straight from the
// formulas, so the reference can be trusted when it judges drawn frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reference/nodeweave_reference.h"

namespace {

using ref::FloatImage;
using ref::NodeweaveFrame;
using ref::NodeweaveParams;
using ref::SourceTexture;

constexpr int kW = 160;
constexpr int kH = 90;
constexpr float kTime = 1.7f;
// Line colour at the default hue 0.6: hsv (0.6, 0.75, 0.85).
constexpr float kLine[3] = {0.2125f, 0.4675f, 0.85f};

// Channel values that an 8-bit texture holds exactly.
float q(int v) { return static_cast<float>(v) / 255.0f; }

std::size_t countNetwork(const NodeweaveFrame& f) {
  std::size_t n = 0;
  for (float v : f.network) n += v > 0.0f;
  return n;
}

TEST(NodeweaveReference, HashesOfTheOriginCellAreZero) {
  EXPECT_EQ(ref::hash21({0.0f, 0.0f}), 0.0f);
  const ref::Vec2 h = ref::hash22({0.0f, 0.0f});
  EXPECT_EQ(h.x, 0.0f);
  EXPECT_EQ(h.y, 0.0f);
}

// The comparison leans on the reference reading the input as GL's linear filter does,
// including the half texel of the allocation beyond the picture at its far edges.
TEST(NodeweaveReference, SourceReadsLikeALinearFilteredRgba8Texture) {
  FloatImage pic = FloatImage::filled(4, 2, 0, 0, 0, 1);
  for (int x = 0; x < 4; ++x) pic.at(x, 0)[0] = pic.at(x, 1)[0] = q(60 * x);
  const SourceTexture src(pic, 8, 2, {1.0f, 0.0f, 1.0f, 1.0f});  // opaque magenta beyond
  struct Probe {
    float u;
    float r, b;
  };
  const Probe probes[] = {
      {0.0f, 0.0f, 0.0f},                    // clamp-to-edge: the first texel
      {0.375f, q(60), 0.0f},                 // texel centre 1
      {0.5f, 0.5f * (q(60) + q(120)), 0.0f},  // half way between texels 1 and 2
      {1.0f, 0.5f * (q(180) + 1.0f), 0.5f},  // half the last texel, half the padding
      {1.5f, 0.5f * (q(180) + 1.0f), 0.5f},  // positions beyond the picture clamp to 1
  };
  for (const Probe& p : probes) {
    const ref::Vec4 c = src.srcPM({p.u, 0.5f});
    EXPECT_NEAR(c.r, p.r, 1e-6f) << "u " << p.u;
    EXPECT_NEAR(c.b, p.b, 1e-6f) << "u " << p.u;
  }
  EXPECT_FLOAT_EQ(src.maxUV().x, 0.5f);
}

TEST(NodeweaveReference, DefaultLookDimsAndTintsAwayFromTheNetwork) {
  // At 640 x 360 the default cells are 4.7 pixels: gaps between dots and lines remain.
  const int w = 640, h = 360;
  const float in[3] = {q(102), q(153), q(51)};
  const SourceTexture src(FloatImage::filled(w, h, in[0], in[1], in[2], 1.0f));
  const NodeweaveFrame f = ref::renderNodeweave(src, w, h, kTime, NodeweaveParams{});

  // Full frame, Fill 0.5: the whole picture is subject and moves a quarter of the way to lc.
  std::size_t quiet = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (f.network[static_cast<std::size_t>(y) * w + x] > 0.0f) continue;
      ++quiet;
      const float* c = f.color.at(x, y);
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_NEAR(c[ch], 0.75f * 0.6f * in[ch] + 0.25f * kLine[ch], 1e-5f) << x << "," << y << " ch " << ch;
      ASSERT_EQ(c[3], 1.0f);
    }
  EXPECT_GT(quiet, 0u);
  EXPECT_GT(countNetwork(f), 0u);
}

TEST(NodeweaveReference, MixZeroGivesTheInputWhateverTheLook) {
  // Half-transparent premultiplied input with a gradient, so every pixel differs.
  FloatImage in = FloatImage::filled(kW, kH, 0, 0, 0, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float* p = in.at(x, y);
      p[3] = q(128);
      p[0] = q((x * 128) / kW);
      p[1] = q((y * 128) / kH);
      p[2] = q(40);
    }
  const SourceTexture src(in);
  struct Case {
    const char* name;
    NodeweaveParams p;
  };
  std::vector<Case> cases = {{"defaults", {}}, {"white", {}}, {"person luma key", {}}, {"dense long links", {}}};
  cases[1].p.mode = 1;
  cases[2].p.scope = 1;
  cases[2].p.maskSource = 1;
  cases[3].p.density = 1;
  cases[3].p.link = 3;
  cases[3].p.cell = 40;
  for (Case& c : cases) {
    c.p.mix = 0;
    const NodeweaveFrame f = ref::renderNodeweave(src, kW, kH, kTime, c.p);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const ref::Vec4 t = src.texel(x, y);
        const float want[4] = {t.r, t.g, t.b, t.a};
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_NEAR(f.color.at(x, y)[ch], want[ch], 1e-6f) << c.name << " at " << x << "," << y << " ch " << ch;
      }
  }
}

TEST(NodeweaveReference, WhiteModeIsOpaqueOverAnyAlpha) {
  for (float alpha : {0.0f, q(77), 1.0f}) {
    const SourceTexture src(FloatImage::filled(kW, kH, 0.5f * alpha, 0.2f * alpha, 0.1f * alpha, alpha));
    NodeweaveParams p;
    p.mode = 1;
    const NodeweaveFrame f = ref::renderNodeweave(src, kW, kH, kTime, p);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(f.color.at(x, y)[3], 1.0f) << "alpha " << alpha << " at " << x << "," << y;
        if (f.network[static_cast<std::size_t>(y) * kW + x] > 0.0f) continue;
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_NEAR(f.color.at(x, y)[ch], 0.75f * 0.97f + 0.25f * kLine[ch], 1e-5f);
      }
  }
}

TEST(NodeweaveReference, TransparentInputShowsOnlyTheNetworkWithItsStrengthAsAlpha) {
  const SourceTexture src(FloatImage::filled(kW, kH, 0, 0, 0, 0));
  const NodeweaveFrame f = ref::renderNodeweave(src, kW, kH, kTime, NodeweaveParams{});
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_NEAR(f.color.at(x, y)[3], f.network[static_cast<std::size_t>(y) * kW + x], 1e-6f);
  EXPECT_GT(countNetwork(f), 0u);
}

TEST(NodeweaveReference, DensityZeroLeavesOnlyDotsOfCellsWhoseHashIsZero) {
  const int w = 320, h = 180;
  const SourceTexture src(FloatImage::filled(w, h, q(60), q(60), q(60), 1.0f));
  NodeweaveParams p;
  p.density = 0;
  p.cell = 40;
  const NodeweaveFrame f = ref::renderNodeweave(src, w, h, kTime, p);

  // Points stay on only where hash21(2.1 id) is exactly 0: the origin cell, and the odd cell
  // where float rounding makes the hash land on 0 too (about one in a thousand).
  const float cs = p.cell / 1080.0f;
  std::vector<ref::Vec2> dots;  // in pixels
  for (int iy = -1; iy <= static_cast<int>(1.0f / cs) + 1; ++iy)
    for (int ix = -1; ix <= static_cast<int>(static_cast<float>(w) / h / cs) + 1; ++ix) {
      const ref::Vec2 id = {static_cast<float>(ix), static_cast<float>(iy)};
      if (ref::hash21({2.1f * id.x, 2.1f * id.y}) != 0.0f) continue;
      const ref::Vec2 pt = ref::pointPosition(id, cs, kTime);
      dots.push_back({pt.x * h, pt.y * h});
    }
  // The origin cell's point sits at (0.1 + 0.1 sin(0.7 t), 0.1 + 0.1 cos(0.6 t)) cells.
  const float ox = (0.1f + 0.1f * std::sin(0.7f * kTime)) * cs * h;
  const float oy = (0.1f + 0.1f * std::cos(0.6f * kTime)) * cs * h;
  const float originNetwork = f.network[static_cast<std::size_t>(oy) * w + static_cast<std::size_t>(ox)];
  EXPECT_EQ(originNetwork, 1.0f);
  const float* originColor = f.color.at(static_cast<int>(ox), static_cast<int>(oy));
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(originColor[ch], 0.6f * kLine[ch], 1e-5f);  // a solid dot is 0.6 lc

  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (f.network[static_cast<std::size_t>(y) * w + x] == 0.0f) continue;
      float nearest = 1e9f;
      for (const ref::Vec2& d : dots)
        nearest = std::min(nearest, std::hypot(static_cast<float>(x) + 0.5f - d.x, static_cast<float>(y) + 0.5f - d.y));
      ASSERT_LT(nearest, 2.2f + 1e-3f) << "network at " << x << "," << y << " away from every dot";
    }
}

TEST(NodeweaveReference, PersonScopeKeepsTheNetworkAndTintInsideTheSubject) {
  // Opaque subject on the left half, transparent on the right; the mask comes from alpha.
  const int w = 320, h = 180;
  FloatImage in = FloatImage::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) {
      float* c = in.at(x, y);
      c[0] = c[1] = c[2] = q(200);
      c[3] = 1.0f;
    }
  NodeweaveParams p;
  p.scope = 1;
  p.density = 1;
  p.cell = 30;
  const NodeweaveFrame f = ref::renderNodeweave(SourceTexture(in), w, h, kTime, p);
  std::size_t left = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float n = f.network[static_cast<std::size_t>(y) * w + x];
      // Active points sit where the alpha is at least 0.5 and links join two of them, so
      // nothing reaches further right than a dot radius past the edge.
      if (static_cast<float>(x) + 0.5f > static_cast<float>(w / 2) + 2.2f) {
        ASSERT_EQ(n, 0.0f) << x << "," << y;
      }
      left += n > 0.0f;
    }
  EXPECT_GT(left, 0u);
  // Tint follows the mask per pixel: full inside, none over the transparent half, where the
  // colour is black and coverage is the network alone.
  const float* inside = f.background.at(w / 4, h / 2);
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(inside[ch], 0.75f * 0.6f * q(200) + 0.25f * kLine[ch], 1e-5f);
  const float* outside = f.background.at(3 * w / 4, h / 2);
  EXPECT_EQ(outside[3], 0.0f);
}

// The comparison must pass a frame against itself and catch the faults it exists for.
TEST(NodeweaveReference, ComparisonCatchesWrongTintAndWrongLinkRule) {
  const int w = 640, h = 360;
  const SourceTexture src(FloatImage::filled(w, h, q(120), q(90), q(60), 1.0f));
  NodeweaveParams p;
  p.cell = 40;
  const NodeweaveFrame expected = ref::renderNodeweave(src, w, h, kTime, p);

  const ref::FrameComparison same = ref::compareNetworkFrames(expected.color, expected);
  EXPECT_TRUE(same.ok()) << same.failures;
  EXPECT_GT(same.expectedNetworkShare, 0.01);

  struct Fault {
    const char* name;
    NodeweaveParams p;
    const char* mustReport;
  };
  std::vector<Fault> faults = {{"tint by another hue", p, "background"}, {"links 20% shorter", p, "network share"}};
  faults[0].p.hue = 0.1f;
  faults[1].p.link = p.link * 0.8f;
  for (const Fault& fault : faults) {
    const NodeweaveFrame wrong = ref::renderNodeweave(src, w, h, kTime, fault.p);
    const ref::FrameComparison r = ref::compareNetworkFrames(wrong.color, expected);
    EXPECT_FALSE(r.ok()) << fault.name;
    EXPECT_NE(r.failures.find(fault.mustReport), std::string::npos) << fault.name << ": " << r.failures;
  }
}

}  // namespace
