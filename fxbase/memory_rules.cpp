#include "fxbase/memory_rules.h"

#include <algorithm>
#include <cmath>

#include "pass/render_rules.h"

namespace fx {

namespace {

constexpr int kMinSide = 8;
constexpr double kMemoryPixelCap = 1920.0 * 1080.0;
constexpr long kMinPrePixelCap = 4096;
constexpr float kPreLineFloor = 720.0f;
constexpr double kMinCaptureInterval = 0.02;

// Shrinks both sides by one factor so that w * h stays within `cap`; truncates.
pass::PixelSize capPixels(int w, int h, double cap) {
  const double ratio = static_cast<double>(w) * static_cast<double>(h) / cap;
  if (ratio <= 1.0) return {w, h};
  const double k = 1.0 / std::sqrt(ratio);
  return {std::max(kMinSide, static_cast<int>(static_cast<double>(w) * k)),
          std::max(kMinSide, static_cast<int>(static_cast<double>(h) * k))};
}

int scaledSide(float side) { return std::max(kMinSide, static_cast<int>(std::lroundf(side))); }

}  // namespace

int echoSlotCount(int configuredCount) { return std::clamp(configuredCount, 0, kEchoSlots); }

pass::PixelSize cappedMemorySize(int viewportW, int viewportH, float scale) {
  return capPixels(scaledSide(static_cast<float>(viewportW) * scale), scaledSide(static_cast<float>(viewportH) * scale),
                   kMemoryPixelCap);
}

pass::PixelSize preSize(int renderW, int renderH, const PreConfig& config) {
  if (config.fixedW > 0) return {config.fixedW, config.fixedH};
  const float rw = static_cast<float>(renderW), rh = static_cast<float>(renderH);
  float s = config.scale;
  float t = rh * s;
  // The expensive part of an effect is drawn here: it keeps enough lines to stay sharp.
  if (rh > kPreLineFloor && t < kPreLineFloor) {
    s = kPreLineFloor / rh;
    t = kPreLineFloor;
  } else if (rh <= kPreLineFloor && t < rh) {
    s = 1.0f;
    t = rh;
  }
  return capPixels(scaledSide(s * rw), scaledSide(t),
                   static_cast<double>(std::max(kMinPrePixelCap, config.pixelCap)));
}

int echoSlotFor(int unit, int cursor, int count) {
  if (count <= 0) return 0;
  const int back = 1 + std::min(unit, count - 1);
  return ((cursor - back) % count + count) % count;
}

double captureInterval(std::optional<float> delay, double configuredInterval) {
  return delay ? std::max(kMinCaptureInterval, static_cast<double>(*delay)) : configuredInterval;
}

EchoCapture EchoSchedule::plan(double now, double interval, int slots, bool reallocated, bool canCapture) {
  EchoCapture capture;
  if (slots <= 0) return capture;
  // A time that is not finite counts as no time passed since the last frame.
  if (!std::isfinite(now)) now = lastFrame_.value_or(0.0);
  const bool restart = reallocated || !lastFrame_ || !lastCapture_ || now < *lastFrame_ ||
                       now - *lastFrame_ > kPauseLimit;
  lastFrame_ = now;
  if (!canCapture || !(restart || now - *lastCapture_ >= interval)) return capture;
  capture.reset = restart;
  if (restart) {
    capture.first = 0;
    capture.count = slots;
    std::fill(stamps_, stamps_ + slots, now);
    cursor_ = 0;
  } else {
    cursor_ = std::clamp(cursor_, 0, slots - 1);
    capture.first = cursor_;
    capture.count = 1;
    stamps_[cursor_] = now;
    cursor_ = (cursor_ + 1) % slots;
  }
  lastCapture_ = now;
  return capture;
}

void EchoSchedule::ages(double now, int slots, float out[kEchoSlots]) const {
  for (int i = 0; i < kEchoSlots; ++i) {
    out[i] = static_cast<float>(std::max(0.0, now - stamps_[echoSlotFor(i, cursor_, slots)]));
  }
}

void EchoSchedule::forget() {
  cursor_ = 0;
  lastFrame_.reset();
  lastCapture_.reset();
  std::fill(stamps_, stamps_ + kEchoSlots, 0.0);
}

bool StateClock::advance(double now, bool reallocated) {
  // A time that is not finite gives the default step and leaves the last time as it was.
  if (!std::isfinite(now)) {
    dt_ = pass::FrameStep::kDefault;
    return reallocated;
  }
  const bool restart = !lastUpdate_ || now < *lastUpdate_ || now - *lastUpdate_ > kPauseLimit || reallocated;
  dt_ = restart ? pass::FrameStep::kDefault
                : static_cast<float>(std::clamp(now - *lastUpdate_, static_cast<double>(pass::FrameStep::kMin),
                                                static_cast<double>(pass::FrameStep::kMax)));
  lastUpdate_ = now;
  return restart;
}

void StateClock::forget() {
  lastUpdate_.reset();
  dt_ = pass::FrameStep::kDefault;
}

}  // namespace fx
