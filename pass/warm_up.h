#pragma once
// Temporal passes ignore their history for their first two runs after a reset: the history
// is either cleared or left over from another size or another stretch of time.

namespace pass {

class WarmUp {
 public:
  void restart() { remaining_ = kRuns; }
  // Called after each run of the pass.
  void ran() {
    if (remaining_ > 0) --remaining_;
  }
  bool done() const { return remaining_ == 0; }
  // The `warm` uniform: 1 once the history can be trusted.
  float warm() const { return done() ? 1.0f : 0.0f; }

 private:
  static constexpr int kRuns = 2;
  int remaining_ = kRuns;
};

}  // namespace pass
