#pragma once
// Wall-clock helpers: GPU work is bounded by glFinish, so wall time covers it.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double nowMs() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Median: one late frame (another process taking the core) does not move it.
inline double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace bench
