#pragma once
// Size and timing rules of the memory passes (echo ring, pre target, state pair), as plain
// functions and small bookkeeping types without GL.
#include <optional>

#include "fxbase/memory_config.h"
#include "pass/pixel_size.h"

namespace fx {

constexpr int kEchoSlots = 4;

// Echo slots in use for a configured count: 0 when history is off, never more than the ring.
int echoSlotCount(int configuredCount);

// Echo and state size: the viewport times `scale`, at least 8 each way, and never more than
// 1920 x 1080 pixels' worth (both sides shrunk by the same factor).
pass::PixelSize cappedMemorySize(int viewportW, int viewportH, float scale);

// Pre size for a render size: never fewer lines than min(720, render height) unless the
// effect fixed the size, and never more pixels than max(4096, pixel cap).
pass::PixelSize preSize(int renderW, int renderH, const PreConfig& config);

// Ring slot that echo unit i (0 = newest) shows; units past the oldest repeat the oldest.
int echoSlotFor(int unit, int cursor, int count);

// Seconds between captures: the effect's `Delay` (at least 0.02 s) when it has one.
double captureInterval(std::optional<float> delay, double configuredInterval);

// Which slots a frame writes: [first, first + count), none when count is 0.
struct EchoCapture {
  int first = 0;
  int count = 0;
  bool reset = false;  // every slot refilled
};

// When each echo slot was written and which one the next capture writes. Two times are kept:
// the last frame's, against which pauses and backward jumps are judged, and the last
// capture's, from which the interval runs (so an interval longer than a pause still
// captures). Any finite host time counts, negative ones included; a time that is not finite
// counts as no time passed since the last frame.
class EchoSchedule {
 public:
  static constexpr double kPauseLimit = 1.5;  // seconds between frames that restart the ring

  // Decides this frame's capture and records it. `slots` is the number of slots in use,
  // `reallocated` whether the ring was just made again, `canCapture` whether it exists.
  EchoCapture plan(double now, double interval, int slots, bool reallocated, bool canCapture);
  // Seconds since each unit's slot was written (0 = newest), never negative.
  void ages(double now, int slots, float out[kEchoSlots]) const;
  int cursor() const { return cursor_; }
  void forget();

 private:
  int cursor_ = 0;
  std::optional<double> lastFrame_;
  std::optional<double> lastCapture_;
  double stamps_[kEchoSlots] = {0.0, 0.0, 0.0, 0.0};
};

// Time step of the state passes and when the state starts again from transparent black. Any
// finite host time counts, negative ones included; a frame whose time is not finite steps
// by the default and leaves the last time as it was.
class StateClock {
 public:
  static constexpr double kPauseLimit = 1.0;  // seconds between updates that restart the state

  // Called once per frame; returns true when the state restarts.
  bool advance(double now, bool reallocated);
  float dt() const { return dt_; }
  void forget();

 private:
  std::optional<double> lastUpdate_;
  float dt_ = 1.0f / 60.0f;
};

}  // namespace fx
