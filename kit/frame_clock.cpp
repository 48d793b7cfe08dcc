#include "kit/frame_clock.h"

#include <cmath>

#include "platform/platform.h"

namespace kit {

ClockMode processClockMode() {
  static const ClockMode mode = platform::getEnv("FX_DEMO_CLOCK") ? ClockMode::Host : ClockMode::Wall;
  return mode;
}

FrameClock::FrameClock() : start_(platform::wallClockNanoseconds()) {}

void FrameClock::update(ClockMode mode, std::int64_t nowNanoseconds) {
  // Wrapping add: a host that calls for ever must not overflow a signed counter.
  frame_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame_) + 1u);
  if (mode == ClockMode::Wall) {
    const std::int64_t d = nowNanoseconds - start_;
    const float t = static_cast<float>(d) / 1000000.0f / 1000.0f;
    deltaTime_ = t - lastTime_;
    lastTime_ = t;
    time_ = t;
  } else {
    const float t = static_cast<float>(std::fmod(hostTime_, 4096.0));
    const float delta = t - lastTime_;
    time_ = t;
    deltaTime_ = delta > 0.25f ? 0.25f : (delta > 0.0f ? delta : 0.0f);
    lastTime_ = t;
  }
}

void FrameClock::update() {
  const ClockMode mode = processClockMode();
  update(mode, mode == ClockMode::Wall ? platform::wallClockNanoseconds() : 0);
}

}  // namespace kit
