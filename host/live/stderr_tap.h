#pragma once
// Standard error routed through a pipe: everything still reaches the terminal, and the
// plug-in's pass-times lines are caught on the way for the panel. Child processes started
// meanwhile write into the pipe too: they must have ended before the tap is stopped.
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/pass_times.h"

namespace live {

class StderrTap {
 public:
  StderrTap() = default;
  ~StderrTap();  // puts standard error back
  StderrTap(const StderrTap&) = delete;
  StderrTap& operator=(const StderrTap&) = delete;

  // False (standard error left as it was) when the pipe cannot be made.
  bool start();
  // The groups of the last pass-times line not yet taken.
  std::optional<std::vector<host::PassTime>> takePassTimes();

 private:
  void forward(int from, int to);
  void stop();

  int saved_ = -1;  // the real standard error
  std::thread reader_;
  std::mutex mutex_;
  std::optional<std::vector<host::PassTime>> latest_;
};

}  // namespace live
