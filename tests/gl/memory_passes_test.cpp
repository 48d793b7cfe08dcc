// The memory passes inside the pipeline, driven like a host drives a plug-in: the probe
// effect (tests/effects/memory_probe) draws its echoes, echo ages, pre and state values into
// a float host framebuffer, and every frame's time comes from the host's set-time call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_env.h"

namespace {

constexpr int kW = 64, kH = 32;  // eight columns of 8 pixels
constexpr int kColumns = 8;
constexpr unsigned kRgba32F = 0x8814;
constexpr float kSixtieth = 1.0f / 60.0f;

// Columns of the probe's picture with Show = 0.
enum Column { kEcho0 = 0, kEchoAge = 4, kCounts = 5, kPre = 6, kState = 7 };

// A flat opaque picture whose red channel identifies it: id / 255 survives 8-bit storage.
host::Image flat(int id) { return host::Image::filled(kW, kH, static_cast<float>(id) / 255.0f, 0.5f, 0.25f, 1.0f); }
int idOf(const float* p) { return static_cast<int>(std::lround(p[0] * 255.0f)); }

class Probe {
 public:
  Probe() {
    lib_ = testenv::loadTestEffect("memory_probe");
    if (!lib_) return;
    out_ = host::HostFramebuffer::create(kW, kH, kRgba32F);
    // The picture sits inside a larger allocation, as many hosts hand it over.
    input_ = host::InputTexture::create(flat(0), 2 * kW, 2 * kH);
    inst_ = host::PluginInstance::create(*lib_, out_);
  }
  ~Probe() {
    inst_.reset();
    input_.release();
    out_.release();
  }
  bool ok() const { return inst_ != nullptr; }
  void set(const char* name, float v) { EXPECT_TRUE(inst_->setParam(name, v)) << name; }

  // One frame at host time `now` with `picture` as the input.
  const host::Image& frame(double now, const host::Image& picture) {
    input_.update(picture);
    inst_->setTime(now);
    EXPECT_EQ(inst_->process(&input_, out_), 0u);
    testenv::expectHostState(out_);
    image_ = out_.read();
    return image_;
  }
  // A new host framebuffer of w x h, announced like hosts do.
  void resize(int w, int h) {
    out_.release();
    out_ = host::HostFramebuffer::create(w, h, kRgba32F);
    EXPECT_EQ(inst_->resize(out_), 0u);
  }
  // The centre pixel of a column of the Show = 0 picture.
  const float* at(int column) const {
    const int width = image_.width / kColumns;
    return image_.at(column * width + width / 2, image_.height / 2);
  }

 private:
  std::unique_ptr<host::PluginLibrary> lib_;
  host::HostFramebuffer out_;
  host::InputTexture input_;
  std::unique_ptr<host::PluginInstance> inst_;
  host::Image image_;
};

TEST(MemoryPassesGl, EchoesComeNewestFirstWithTheOldestRepeated) {
  Probe probe;
  ASSERT_TRUE(probe.ok());
  probe.set("Delay", 0.25f);
  // Times are exact in binary, so every gap compares exactly with the interval.
  struct Step {
    const char* what;
    double now;
    int id;           // the input's id this frame
    int echoes[4];    // ids shown by echoTex0..3
    float ages[4];    // echoAge
  };
  const Step steps[] = {
      {"the first frame fills every slot", 4.0, 10, {10, 10, 10, 10}, {0, 0, 0, 0}},
      {"before the interval nothing is captured", 4.125, 11, {10, 10, 10, 10}, {0.125f, 0.125f, 0.125f, 0.125f}},
      {"capture into slot 0", 4.25, 12, {12, 10, 10, 10}, {0, 0.25f, 0.25f, 0.25f}},
      {"capture into slot 1", 4.5, 13, {13, 12, 10, 10}, {0, 0.25f, 0.5f, 0.5f}},
      // Slots 0, 1, 2 written, cursor back at 0: units show slots 2, 1, 0, 0.
      {"capture into slot 2", 4.75, 14, {14, 13, 12, 12}, {0, 0.25f, 0.5f, 0.5f}},
      {"slot 0 is overwritten", 5.0, 15, {15, 14, 13, 13}, {0, 0.25f, 0.5f, 0.5f}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    probe.frame(s.now, flat(s.id));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(idOf(probe.at(kEcho0 + i)), s.echoes[i]) << "echoTex" << i;
      EXPECT_FLOAT_EQ(probe.at(kEchoAge)[i], s.ages[i]) << "echoAge[" << i << "]";
    }
    EXPECT_EQ(probe.at(kCounts)[0], 3.0f) << "echoCount";
  }
}

TEST(MemoryPassesGl, CapturesFollowTheDelayAt60FramesPerSecond) {
  Probe probe;
  ASSERT_TRUE(probe.ok());
  struct Row {
    float delay;
    int minGap, maxGap;  // frames between captures
    int frames;
  };
  const Row rows[] = {
      {0.1f, 6, 7, 30},  // the first frame whose gap reaches 0.1 s
      {0.05f, 3, 4, 20},
      {0.0f, 2, 2, 12},  // raised to 0.02 s: one frame (1/60 s) is too soon
  };
  double start = 10.0;
  int id = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "Delay " << r.delay);
    probe.set("Delay", r.delay);
    std::vector<int> captures;
    double lastCapture = 0.0;
    int lastCaptureId = 0;
    for (int k = 0; k < r.frames; ++k, ++id) {
      const double now = start + k / 60.0;
      probe.frame(now, flat(id));
      const bool captured = idOf(probe.at(kEcho0)) == id;
      if (k == 0) {
        ASSERT_TRUE(captured) << "a pause before the row refills the ring";
      }
      if (captured) {
        if (k > 0) {
          EXPECT_EQ(idOf(probe.at(kEcho0 + 1)), lastCaptureId) << "the previous capture moves to unit 1";
        }
        captures.push_back(k);
        lastCapture = now;
        lastCaptureId = id;
        EXPECT_EQ(probe.at(kEchoAge)[0], 0.0f);
      } else {
        EXPECT_EQ(idOf(probe.at(kEcho0)), lastCaptureId);
        EXPECT_NEAR(probe.at(kEchoAge)[0], now - lastCapture, 1e-5) << "frame " << k;
        EXPECT_LE(probe.at(kEchoAge)[0], std::max(r.delay, 0.02f) + 1e-5f);
      }
    }
    ASSERT_GE(captures.size(), 4u);
    for (std::size_t i = 1; i < captures.size(); ++i) {
      const int gap = captures[i] - captures[i - 1];
      EXPECT_GE(gap, r.minGap) << "before frame " << captures[i];
      EXPECT_LE(gap, r.maxGap) << "before frame " << captures[i];
    }
    start += r.frames / 60.0 + 2.0;  // a pause: the next row starts with a refilled ring
  }
}

TEST(MemoryPassesGl, PausesRefillTheEchoesAndRestartTheState) {
  Probe probe;
  ASSERT_TRUE(probe.ok());
  struct Row {
    const char* what;
    double gap;  // host time from the previous frame
    bool echoesRefilled, stateRestarted;
    float stateDt;
  };
  const Row rows[] = {
      {"1.2 s restarts the state only", 1.2, false, true, kSixtieth},
      {"2 s restart both", 2.0, true, true, kSixtieth},
      {"time going back restarts both", -0.5, true, true, kSixtieth},
      {"0.9 s is a long step, not a pause", 0.9, false, false, 1.0f / 15.0f},
  };
  double now = 20.0;
  int id = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A stretch of ordinary frames: echoes differ, the state counts passes.
    for (int k = 0; k < 8; ++k, ++id) {
      now += 1.0 / 60.0;
      probe.frame(now, flat(id));
    }
    EXPECT_NE(idOf(probe.at(kEcho0 + 3)), id - 1) << "the oldest echo is older than the newest frame";
    EXPECT_NEAR(probe.at(kCounts)[1], kSixtieth, 1e-6f);
    const float passesBefore = probe.at(kState)[1];
    EXPECT_GE(passesBefore, 16.0f);

    now += r.gap;
    probe.frame(now, flat(++id));
    EXPECT_EQ(idOf(probe.at(kEcho0)), id) << "a capture either way";
    for (int i = 1; i < 4; ++i) {
      EXPECT_EQ(idOf(probe.at(kEcho0 + i)) == id, r.echoesRefilled) << "echoTex" << i;
      EXPECT_EQ(probe.at(kEchoAge)[i] == 0.0f, r.echoesRefilled) << "echoAge[" << i << "]";
    }
    // Two passes per frame: a cleared state has counted exactly two.
    EXPECT_EQ(probe.at(kState)[1], r.stateRestarted ? 2.0f : passesBefore + 2.0f);
    EXPECT_FLOAT_EQ(probe.at(kCounts)[1], r.stateDt) << "stateDt";
    ++id;
  }
}

TEST(MemoryPassesGl, ANewViewportSizeStartsTheMemoryAgain) {
  Probe probe;
  ASSERT_TRUE(probe.ok());
  double now = 50.0;
  int id = 1;
  for (; id <= 8; ++id, now += 1.0 / 60.0) probe.frame(now, flat(id));
  ASSERT_NE(idOf(probe.at(kEcho0 + 3)), id - 1);
  ASSERT_GT(probe.at(kState)[1], 2.0f);

  probe.resize(2 * kW, 2 * kH);  // new echo and state sizes
  probe.frame(now, flat(id));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(idOf(probe.at(kEcho0 + i)), id) << "echoTex" << i << " refilled";
  EXPECT_EQ(probe.at(kState)[1], 2.0f) << "a new state pair starts cleared";
  EXPECT_FLOAT_EQ(probe.at(kCounts)[1], kSixtieth);
  EXPECT_EQ(probe.at(kCounts)[3], 1.0f / static_cast<float>(2 * kW)) << "stateTexel follows the viewport";
  EXPECT_EQ(probe.at(kState)[3], static_cast<float>(2 * kH));
}

TEST(MemoryPassesGl, PreAndStateValuesAreClampedAndSeeTheirSizes) {
  Probe probe;
  ASSERT_TRUE(probe.ok());
  struct Row {
    const char* what;
    float preValue, stateBias;
    float pre[2];   // pre r, g as stored (32-bit float target)
    float stateR;   // state r as stored (16-bit float target)
    float stateTolerance;
  };
  const Row rows[] = {
      {"in range", 12.5f, 0.0f, {12.5f, -12.5f}, 1.0f, 0.0f},
      // 65000 lies between two half floats; the nearest is 64992.
      {"above the ranges", 1e6f, 1e6f, {65000.0f, -65000.0f}, 65000.0f, 8.0f},
      {"below the ranges", -1e6f, -3.0f, {-65000.0f, 65000.0f}, 0.0f, 0.0f},
  };
  double now = 30.0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    probe.set("Pre_Value", r.preValue);
    probe.set("State_Bias", r.stateBias);
    now += 3.0;  // each row starts from a cleared state
    // Input red 1: the state's trail is 1 after its two passes.
    probe.frame(now, host::Image::filled(kW, kH, 1.0f, 1.0f, 1.0f, 1.0f));
    const float* pre = probe.at(kPre);
    EXPECT_EQ(pre[0], r.pre[0]);
    EXPECT_EQ(pre[1], r.pre[1]);
    EXPECT_EQ(pre[2], static_cast<float>(kW)) << "the pre pass gets the render size as resolution";
    EXPECT_EQ(pre[3], static_cast<float>(kH));
    const float* state = probe.at(kState);
    EXPECT_NEAR(state[0], r.stateR, r.stateTolerance);
    EXPECT_EQ(state[2], static_cast<float>(kW)) << "the state pass reads the pre target";
    EXPECT_EQ(state[3], static_cast<float>(kH)) << "the state pass gets the viewport as resolution";
    const float* counts = probe.at(kCounts);
    EXPECT_EQ(counts[2], 1.0f / 32.0f) << "preTexel of the fixed 32 x 16 pre target";
    EXPECT_EQ(counts[3], 1.0f / static_cast<float>(kW)) << "stateTexel: the state is as large as the viewport";
  }
}

TEST(MemoryPassesGl, StateTrailsAccumulateOverFrames) {
  Probe probe;
  ASSERT_TRUE(probe.ok());
  probe.set("Show", 1.0f);
  constexpr int kBar = kW / kColumns;
  // Frame n lights bar n; every pass halves the trail, and two passes run per frame.
  const auto bar = [&](int lit) {
    host::Image img = host::Image::filled(kW, kH, 0.0f, 0.0f, 0.0f, 1.0f);
    for (int y = 0; y < kH; ++y)
      for (int x = lit * kBar; x < (lit + 1) * kBar; ++x) img.at(x, y)[0] = 1.0f;
    return img;
  };
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(::testing::Message() << "frame " << n);
    const host::Image& img = probe.frame(40.0 + n / 60.0, bar(n));
    for (int x = 0; x < kW; ++x) {
      const int b = x / kBar;
      const float trail = b <= n ? std::pow(0.25f, static_cast<float>(n - b)) : 0.0f;
      for (int y : {0, kH / 2, kH - 1}) {
        ASSERT_EQ(img.at(x, y)[0], trail) << "x " << x << " y " << y;
        ASSERT_EQ(img.at(x, y)[1], 2.0f * static_cast<float>(n + 1)) << "passes, x " << x << " y " << y;
      }
    }
  }
}

}  // namespace
