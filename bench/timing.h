#pragma once
// Wall-clock helpers: GPU work is bounded by glFinish, so wall time covers it.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double nowMs() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// CPU time of the whole process, every llvmpipe thread included. On a machine shared with
// other work it moves far less than wall time: a frame waiting for a core costs no CPU.
inline double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and CPU time of one piece of work.
struct Cost {
  double wall = 0, cpu = 0;
};

class CostMeter {
 public:
  CostMeter() : wall0_(nowMs()), cpu0_(cpuMs()) {}
  Cost elapsed() const { return {nowMs() - wall0_, cpuMs() - cpu0_}; }

 private:
  double wall0_, cpu0_;
};

// Median: one late frame (another process taking the core) does not move it.
inline double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline Cost median(const std::vector<Cost>& v) {
  std::vector<double> wall, cpu;
  for (const Cost& c : v) {
    wall.push_back(c.wall);
    cpu.push_back(c.cpu);
  }
  return {median(wall), median(cpu)};
}

}  // namespace bench
