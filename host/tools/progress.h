#pragma once
// A one-line progress bar on a terminal, and the time split of a render.
#include <chrono>
#include <string>

namespace tool {

class Progress {
 public:
  // Draws only when `enabled` and the standard error stream is a terminal.
  Progress(int total, bool enabled);
  void update(int done, const std::string& note);
  // Clears the bar so the summary starts on a clean line.
  void finish();

 private:
  int total_;
  bool enabled_;
  bool drawn_ = false;
};

// Accumulates wall time in milliseconds between start() and stop().
class Stopwatch {
 public:
  void start() { begin_ = std::chrono::steady_clock::now(); }
  void stop() {
    totalMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin_).count();
  }
  double totalMs() const { return totalMs_; }

 private:
  std::chrono::steady_clock::time_point begin_{};
  double totalMs_ = 0;
};

}  // namespace tool
