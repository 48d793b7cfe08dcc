#pragma once
// The beat info a host sends (code 38): a tempo, fixed or tapped, and the phase within a bar
// of four beats.
#include <vector>

namespace live {

class BeatClock {
 public:
  explicit BeatClock(double bpm);

  // A tap at `seconds`: taps less than two seconds apart set the tempo from their mean
  // interval (the last four count), and the first tap of a run starts a bar.
  void tap(double seconds);
  void setBpm(double bpm);

  double bpm() const { return bpm_; }
  // 0 at the start of each bar, rising to 1 at its end.
  float barPhase(double seconds) const;

 private:
  double bpm_;
  double barStart_ = 0;
  std::vector<double> taps_;
};

}  // namespace live
