#include "host/obs/filter_clock.h"

#include <cmath>

namespace obsfx {

void FilterClock::tick(float seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastTick_ = std::isfinite(seconds) && seconds > 0 ? static_cast<double>(seconds) : 0.0;
  ticked_ = true;
}

FilterClock::Frame FilterClock::draw() {
  std::lock_guard<std::mutex> lock(mutex_);
  Frame frame;
  frame.isNew = ticked_;
  if (ticked_ && drawn_) time_ += lastTick_;
  ticked_ = false;
  drawn_ = true;
  frame.time = time_;
  return frame;
}

}  // namespace obsfx
