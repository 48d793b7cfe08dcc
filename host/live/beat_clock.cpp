#include "host/live/beat_clock.h"

#include <algorithm>
#include <cmath>

namespace live {

namespace {
constexpr double kTapGap = 2.0;       // seconds: a longer pause starts a new run of taps
constexpr std::size_t kTapsKept = 4;  // the tempo follows the last four taps
constexpr double kMinBpm = 20, kMaxBpm = 999;
constexpr double kBeatsPerBar = 4;
}  // namespace

BeatClock::BeatClock(double bpm) : bpm_(std::clamp(bpm, kMinBpm, kMaxBpm)) {}

void BeatClock::setBpm(double bpm) { bpm_ = std::clamp(bpm, kMinBpm, kMaxBpm); }

void BeatClock::tap(double seconds) {
  if (taps_.empty() || seconds - taps_.back() > kTapGap || seconds < taps_.back()) {
    taps_.clear();
    barStart_ = seconds;
  }
  taps_.push_back(seconds);
  if (taps_.size() > kTapsKept) taps_.erase(taps_.begin());
  if (taps_.size() >= 2) {
    const double interval = (taps_.back() - taps_.front()) / static_cast<double>(taps_.size() - 1);
    if (interval > 0) setBpm(60.0 / interval);
  }
}

float BeatClock::barPhase(double seconds) const {
  const double bars = (seconds - barStart_) * bpm_ / 60.0 / kBeatsPerBar;
  const double phase = bars - std::floor(bars);
  return static_cast<float>(std::isfinite(phase) ? phase : 0.0);
}

}  // namespace live
