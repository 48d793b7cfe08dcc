#pragma once
// Host timing and the shader clock of one instance.
#include <cstdint>

namespace kit {

enum class ClockMode { Wall, Host };

// The clock mode of the process: decided on the first call (host mode when FX_DEMO_CLOCK is
// set, with any value), never changed afterwards.
ClockMode processClockMode();

class FrameClock {
 public:
  // Reads the wall clock: an instance's clock starts when it is constructed.
  FrameClock();
  explicit FrameClock(std::int64_t startNanoseconds) : start_(startNanoseconds) {}

  void setHostTime(double seconds) { hostTime_ = seconds; }
  void setBeatInfo(float bpm, float barPhase) {
    bpm_ = bpm;
    barPhase_ = barPhase;
  }

  // Advances one frame: in wall mode from `nowNanoseconds`, in host mode from the host time.
  void update(ClockMode mode, std::int64_t nowNanoseconds);
  // The same with the process mode and the system wall clock.
  void update();

  double hostTime() const { return hostTime_; }
  float bpm() const { return bpm_; }
  float barPhase() const { return barPhase_; }
  float time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  std::int32_t frame() const { return frame_; }

 private:
  std::int64_t start_ = 0;
  double hostTime_ = 0.0;
  float bpm_ = 120.0f;
  float barPhase_ = 0.0f;
  float time_ = 0.0f;
  float deltaTime_ = 0.0f;
  float lastTime_ = 0.0f;
  std::int32_t frame_ = 0;
};

}  // namespace kit
