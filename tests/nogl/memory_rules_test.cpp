// Size and timing rules of the memory passes, checked against worked numbers.
#include "fxbase/memory_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fx {
namespace {

using pass::PixelSize;

TEST(MemoryRulesNoGl, PreSizeKeepsItsLinesAndItsPixelCap) {
  struct Row {
    const char* what;
    int rw, rh;
    PreConfig config;
    PixelSize size;
  };
  PreConfig halfScale;  // the defaults: scale 0.5, cap 1440 x 720
  PreConfig fixed;
  fixed.fixedW = 100;
  fixed.fixedH = 50;
  PreConfig bigScale;
  bigScale.scale = 1.5f;
  PreConfig tinyCap;
  tinyCap.pixelCap = 10;  // below the 4096 floor
  // Up to 720 lines are kept whatever the scale, then a pixel cap shrinks both sides. 3840 x 2160
  // at 0.5 is 1920 x 1080, twice the 1440 x 720 cap, so 1920 / sqrt 2 = 1357.6 and 1080 / sqrt 2 =
  // 763.7 truncate to 1357 x 763. 128 x 64 is 8192 pixels against the 4096 floor, giving 90.5 x
  // 45.25, so 90 x 45.
  const Row rows[] = {
      // 540 lines would be too few: the pre pass keeps 720 (scale 2/3).
      {"1920 x 1080", 1920, 1080, halfScale, {1280, 720}},
      {"720 lines stay 720", 1280, 720, halfScale, {1280, 720}},
      // 1920 x 1080 is twice the cap: both sides shrink by 1/sqrt(2), truncated.
      {"3840 x 2160", 3840, 2160, halfScale, {1357, 763}},
      {"small renders keep every line", 640, 360, halfScale, {640, 360}},
      {"a scale above 1 stays", 400, 200, bigScale, {600, 300}},
      {"at least 8 texels", 16, 4, halfScale, {16, 8}},
      {"the cap never falls below 4096 pixels", 128, 64, tinyCap, {90, 45}},
      {"a fixed size wins", 3840, 2160, fixed, {100, 50}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Takes the render size and the pre config, not the viewport.
    const PixelSize s = preSize(r.rw, r.rh, r.config);
    EXPECT_EQ(s.width, r.size.width);
    EXPECT_EQ(s.height, r.size.height);
  }
}

TEST(MemoryRulesNoGl, EchoAndStateSizesFollowTheViewportUpToFullHd) {
  struct Row {
    const char* what;
    int vw, vh;
    float scale;
    PixelSize size;
  };
  // The cap is the 1920 x 1080 pixel count. 4000 x 1000 at scale 1 is 4,000,000 pixels, shrunk by
  // sqrt(2,073,600 / 4,000,000) = 0.72 to 2880 x 720. 1919 x 0.5 = 959.5 rounds up to 960.
  const Row rows[] = {
      {"echo at 0.5 on 1920 x 1080", 1920, 1080, 0.5f, {960, 540}},
      {"state at 1 on 1920 x 1080", 1920, 1080, 1.0f, {1920, 1080}},
      {"state at 1 on 3840 x 2160: halved", 3840, 2160, 1.0f, {1920, 1080}},
      {"rounds half away from zero", 1919, 1079, 0.5f, {960, 540}},
      {"at least 8 texels", 10, 10, 0.5f, {8, 8}},
      {"the cap keeps the aspect ratio", 4000, 1000, 1.0f, {2880, 720}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const PixelSize s = cappedMemorySize(r.vw, r.vh, r.scale);
    EXPECT_EQ(s.width, r.size.width);
    EXPECT_EQ(s.height, r.size.height);
  }
}

TEST(MemoryRulesNoGl, EchoUnitsShowNewestFirstAndRepeatTheOldest) {
  struct Row {
    int count, cursor;
    // Expected ring slot for each display unit, newest first.
    int slots[kEchoSlots];
  };
  // The cursor is the slot the next capture fills, so the newest is the one before it. With count
  // 3 and cursor 1 the order is slot 0, then 2, then 1. Units past the count repeat the oldest
  // slot.
  const Row rows[] = {
      {3, 0, {2, 1, 0, 0}},  // after captures into 0, 1, 2
      {3, 1, {0, 2, 1, 1}},
      {2, 1, {0, 1, 1, 1}},
      {1, 0, {0, 0, 0, 0}},
      {4, 2, {1, 0, 3, 2}},
  };
  for (const Row& r : rows) {
    for (int i = 0; i < kEchoSlots; ++i) {
      EXPECT_EQ(echoSlotFor(i, r.cursor, r.count), r.slots[i]) << "count " << r.count << " cursor " << r.cursor
                                                                  << " unit " << i;
    }
  }
  // The count is held between 0 and kEchoSlots.
  EXPECT_EQ(echoSlotCount(0), 0);
  EXPECT_EQ(echoSlotCount(3), 3);
  EXPECT_EQ(echoSlotCount(7), kEchoSlots);
}

TEST(MemoryRulesNoGl, CaptureIntervalComesFromDelayWithAFloor) {
  // Delays below 0.02 s, zero and negative ones included, rise to that floor.
  const float delays[] = {0.25f, 0.02f, 0.01f, 0.0f, -1.0f};
  const double wanted[] = {0.25, 0.02, 0.02, 0.02, 0.02};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(captureInterval(delays[i], 0.1), wanted[i], 1e-7) << delays[i];
  // With no delay, the fallback interval (here 0.1 s) is used as given.
  EXPECT_EQ(captureInterval(std::nullopt, 0.1), 0.1);
}

TEST(MemoryRulesNoGl, At60FpsATenthOfASecondCapturesEverySixthOrSeventhFrame) {
  // Host times count as they come, negative ones too.
  for (double start : {3.0, -3.0}) {
    SCOPED_TRACE("from " + std::to_string(start) + " s");
    EchoSchedule schedule;
    std::vector<int> captureFrames;
    for (int k = 0; k <= 120; ++k) {
      const double now = start + k / 60.0;
      // Arguments are the time, the interval, the slot count, whether the ring was just made, and
      // whether there is anything to capture into. The first call resets and fills all three
      // slots.
      const EchoCapture c = schedule.plan(now, 0.1, 3, false, true);
      float ages[kEchoSlots];
      schedule.ages(now, 3, ages);
      if (k == 0) {
        EXPECT_TRUE(c.reset);
        EXPECT_EQ(c.count, 3);
      }
      if (c.count > 0) {
        captureFrames.push_back(k);
        EXPECT_EQ(ages[0], 0.0f);
      } else {
        // The newest slot ages from one frame up to just under the interval.
        EXPECT_GT(ages[0], 0.0f);
        EXPECT_LE(ages[0], 0.1f);
      }
    }
    // Two seconds at one capture per six or seven frames gives about 18 captures, so more than 10
    // are needed for the gap check below to mean anything.
    ASSERT_GT(captureFrames.size(), 10u);
    for (std::size_t i = 1; i < captureFrames.size(); ++i) {
      const int gap = captureFrames[i] - captureFrames[i - 1];
      // 0.1 s is exactly six frames of 1/60 s, so the rounding of the frame times decides between
      // six and seven.
      EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " before frame " << captureFrames[i];
    }
  }
}

TEST(MemoryRulesNoGl, ADelayLongerThanAPauseStillCapturesOneSlotAtATime) {
  // Pauses are judged between frames, the interval from the last capture.
  EchoSchedule schedule;
  std::vector<int> captureFrames;
  for (int k = 0; k <= 300; ++k) {
    const EchoCapture c = schedule.plan(k / 60.0, 2.0, 3, false, true);
    if (c.count == 0) continue;
    captureFrames.push_back(k);
    EXPECT_EQ(c.reset, k == 0) << "frame " << k;
    EXPECT_EQ(c.count, k == 0 ? 3 : 1) << "frame " << k;
  }
  // With a 2 s interval each capture fills one slot, 120 frames apart. The 2 s spans are never
  // taken for a pause that would refill the ring.
  EXPECT_EQ(captureFrames, (std::vector<int>{0, 120, 240}));
}

TEST(MemoryRulesNoGl, ATimeThatIsNotFiniteCountsAsNoTimePassing) {
  EchoSchedule schedule;
  EXPECT_TRUE(schedule.plan(1.0, 0.25, 3, false, true).reset);
  // A NaN time captures nothing, and every age then reads as 0.
  const EchoCapture none = schedule.plan(std::nan(""), 0.25, 3, false, true);
  EXPECT_EQ(none.count, 0);
  float ages[kEchoSlots];
  schedule.ages(std::nan(""), 3, ages);
  for (float age : ages) EXPECT_EQ(age, 0.0f);
  // 1.25 is exactly one interval after the capture at 1.0, so the NaN call left the last capture
  // time alone.
  const EchoCapture next = schedule.plan(1.25, 0.25, 3, false, true);
  EXPECT_EQ(next.count, 1);
  EXPECT_FALSE(next.reset);
  // A reallocated ring resets even when the time is NaN.
  EXPECT_TRUE(schedule.plan(std::nan(""), 0.25, 3, true, true).reset) << "a new ring is filled all the same";
}

TEST(MemoryRulesNoGl, EchoCapturesWalkTheRingAndRestartAfterAPause) {
  struct Step {
    const char* what;
    double now;
    bool reallocated, canCapture;
    EchoCapture capture;  // first, count, reset
    int cursor;
  };
  // Each step plans with a 0.25 s interval over 3 slots. A 1.5 s gap (2.0 to 3.5) still captures
  // one slot, while 1.75 s (3.5 to 5.25) refills the ring. A step with nothing to capture into
  // leaves the cursor where it was.
  const Step steps[] = {
      {"the first frame fills every slot", 1.0, false, true, {0, 3, true}, 0},
      {"too soon", 1.2, false, true, {0, 0, false}, 0},
      {"interval reached", 1.25, false, true, {0, 1, false}, 1},
      {"next slot", 1.5, false, true, {1, 1, false}, 2},
      {"last slot", 1.75, false, true, {2, 1, false}, 0},
      {"wraps to slot 0", 2.0, false, true, {0, 1, false}, 1},
      {"1.5 s is not yet a pause", 3.5, false, true, {1, 1, false}, 2},
      {"a longer gap refills", 5.25, false, true, {0, 3, true}, 0},
      {"time going backwards refills", 5.0, false, true, {0, 3, true}, 0},
      {"a new ring refills", 5.0625, true, true, {0, 3, true}, 0},
      {"nothing to draw into", 5.5, false, false, {0, 0, false}, 0},
      {"captures resume", 5.75, false, true, {0, 1, false}, 1},
  };
  EchoSchedule schedule;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const EchoCapture c = schedule.plan(s.now, 0.25, 3, s.reallocated, s.canCapture);
    EXPECT_EQ(c.first, s.capture.first);
    EXPECT_EQ(c.count, s.capture.count);
    EXPECT_EQ(c.reset, s.capture.reset);
    EXPECT_EQ(schedule.cursor(), s.cursor);
  }
  schedule.forget();
  EXPECT_TRUE(schedule.plan(0.0, 0.25, 3, false, true).reset) << "a forgotten ring starts again, even at time 0";
}

TEST(MemoryRulesNoGl, StateStepRestartsAfterPausesAndClampsOtherwise) {
  struct Step {
    const char* what;
    double now;
    bool reallocated;
    bool restart;
    float dt;
  };
  // The rows trace dt. It is 1/60 on a restart, and the real gap when that gap is usable, as
  // 0.03125 at 32 fps. It is raised to 1/240 when time stands still and held to 1/15 for a one
  // second gap. After the NaN row, 2.046875 - 2.015625 = 0.03125 shows the last time stayed at
  // 2.015625.
  const Step steps[] = {
      {"first update", 0.0, false, true, 1.0f / 60.0f},
      {"32 fps", 0.03125, false, false, 0.03125f},
      {"time standing still", 0.03125, false, false, 1.0f / 240.0f},
      {"one second is not yet a pause", 1.03125, false, false, 1.0f / 15.0f},
      {"a longer gap restarts", 2.5, false, true, 1.0f / 60.0f},
      {"backwards restarts", 2.0, false, true, 1.0f / 60.0f},
      {"a new pair restarts", 2.015625, true, true, 1.0f / 60.0f},
      {"a NaN time steps by the default", std::nan(""), false, false, 1.0f / 60.0f},
      {"and leaves the last time as it was", 2.046875, false, false, 0.03125f},
      {"negative times", -5.0, false, true, 1.0f / 60.0f},
      {"step like any others", -4.96875, false, false, 0.03125f},
  };
  StateClock clock;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // advance reports whether the state must restart, and dt then holds the step for this update.
    EXPECT_EQ(clock.advance(s.now, s.reallocated), s.restart);
    EXPECT_FLOAT_EQ(clock.dt(), s.dt);
  }
}

}  // namespace
}  // namespace fx
