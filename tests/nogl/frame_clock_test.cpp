// The shader clock in both modes, driven with explicit times.
#include <gtest/gtest.h>

#include "kit/frame_clock.h"

namespace {

using kit::ClockMode;
using kit::FrameClock;

// One host time fed to the clock, with the time and delta it must report after that update.
struct HostStep {
  double hostTime;
  float time, delta;
};

TEST(FrameClock, HostModeFollowsTheHostTime) {
  struct Case {
    const char* what;
    std::vector<HostStep> steps;
  };
  // In the wrap case the first step jumps from 0 to 4095.9 and is held to 0.25. The second step
  // lands at 4096.1, reads 0.1, and gets no delta. A negative host time counts as going backwards
  // from 0, so it gets no delta either.
  const Case cases[] = {
      {"no host time yet", {{0.0, 0.0f, 0.0f}, {0.0, 0.0f, 0.0f}}},
      {"wraps at 4096 s with no delta", {{4095.9, 4095.9f, 0.25f}, {4096.1, 0.1f, 0.0f}}},
      {"a forward jump is held to 0.25 s", {{1.0, 1.0f, 0.25f}, {11.0, 11.0f, 0.25f}}},
      {"a small step passes", {{1.0, 1.0f, 0.25f}, {1.1, 1.1f, 0.1f}}},
      {"going backwards gives no delta", {{5.0, 5.0f, 0.25f}, {4.0, 4.0f, 0.0f}}},
      {"negative host time keeps its sign", {{-5.0, -5.0f, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh clock per case, so no case inherits the last host time of another.
    FrameClock clock(0);
    for (const HostStep& s : c.steps) {
      clock.setHostTime(s.hostTime);
      clock.update(ClockMode::Host, 0);
      EXPECT_NEAR(clock.time(), s.time, 1e-3f);
      EXPECT_NEAR(clock.deltaTime(), s.delta, 1e-4f);
    }
  }
}

TEST(FrameClock, WallModeCountsSecondsSinceConstruction) {
  // Wall times are in nanoseconds: 16'000'000 is 16 ms, and the time given at construction is
  // second zero.
  const std::int64_t start = 1'000'000'000'000;
  FrameClock clock(start);
  clock.update(ClockMode::Wall, start + 16'000'000);  // 16 ms later
  EXPECT_EQ(clock.frame(), 1);
  EXPECT_NEAR(clock.time(), 0.016f, 1e-6f);
  EXPECT_NEAR(clock.deltaTime(), 0.016f, 1e-6f);
  // Host mode holds forward jumps to 0.25 s; wall mode passes the full 2 s.
  clock.update(ClockMode::Wall, start + 2'016'000'000);  // a 2 s stall is not clamped
  EXPECT_EQ(clock.frame(), 2);
  EXPECT_NEAR(clock.deltaTime(), 2.0f, 1e-5f);
}

TEST(FrameClock, BeatDefaultsUntilTheHostSendsIt) {
  FrameClock clock(0);
  // Until setBeatInfo is called, the beat reads as 120 bpm at phase 0.
  EXPECT_EQ(clock.bpm(), 120.0f);
  EXPECT_EQ(clock.barPhase(), 0.0f);
  clock.setBeatInfo(128.0f, 0.25f);
  EXPECT_EQ(clock.bpm(), 128.0f);
  EXPECT_EQ(clock.barPhase(), 0.25f);
}

}  // namespace
