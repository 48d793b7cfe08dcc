#pragma once
// Per-instance performance monitor: while switched on (FX_PERF or a "perf_on" marker) it
// measures each render call's CPU time and, through a ring of timestamp queries that never
// waits for the GPU, its GPU time, and appends averages and maxima to "perf.log" every 5 s.
#include <array>
#include <cstdint>
#include <string>

#include "diagnostics/gpu_queries.h"
#include "diagnostics/monotonic_clock.h"
#include "diagnostics/perf_log_line.h"
#include "diagnostics/perf_shared_check.h"

namespace diagnostics {

class PerfMonitor {
 public:
  static constexpr double kCheckPeriod = 3.0;
  static constexpr double kWindow = 5.0;
  static constexpr int kSlots = 4;

  // `pluginName` is the name each log line carries. On the system clock, the current GL
  // context and the process-wide check.
  explicit PerfMonitor(std::string pluginName);
  PerfMonitor(std::string pluginName, const MonotonicClock& clock, GpuQueries& gpu, PerfSharedCheck& shared);

  // At the start of a render call, before its first pass.
  void frameBegin();
  // At the end of a render call, with the host viewport's size and the render scale.
  void frameEnd(int width, int height, double scale);
  // Deletes the queries (made again by the next monitored frame); idempotent.
  void clean();

  bool enabled() const { return enabled_; }

 private:
  void openWindow(double now);
  void collectFinishedSamples();
  void closeWindow(double now, int width, int height, double scale);
  std::uint32_t startQuery(int slot) const { return queries_[static_cast<std::size_t>(slot) * 2]; }
  std::uint32_t endQuery(int slot) const { return queries_[static_cast<std::size_t>(slot) * 2 + 1]; }

  std::string pluginName_;
  const MonotonicClock& clock_;
  GpuQueries& gpu_;
  PerfSharedCheck& shared_;

  bool enabled_ = false;
  bool queriesMade_ = false;
  std::array<std::uint32_t, kSlots * 2> queries_{};
  std::array<bool, kSlots> pending_{};
  int ringIndex_ = 0;
  double nextCheck_ = 0;
  double nextLog_ = 0;
  double frameStart_ = 0;
  PerfWindow window_;
  std::string logFolder_;
};

}  // namespace diagnostics
