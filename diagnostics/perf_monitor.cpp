/*
 * Each render call runs frameBegin, its passes, then frameEnd. frameBegin asks the shared check at
 * most every kCheckPeriod seconds and opens a fresh window when monitoring turns on. It then
 * records a start timestamp into the current ring slot, and frameEnd records the end timestamp,
 * marks the slot pending and advances the ring. Finished slots are read without waiting at a later
 * frameBegin, and each window's figures go to perf.log once kWindow seconds have passed.
 */
#include "diagnostics/perf_monitor.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace diagnostics {

PerfMonitor::PerfMonitor(std::string pluginName)
    : PerfMonitor(std::move(pluginName), systemMonotonicClock(), glGpuQueries(), processPerfSharedCheck()) {}

PerfMonitor::PerfMonitor(std::string pluginName, const MonotonicClock& clock, GpuQueries& gpu,
                         PerfSharedCheck& shared)
    : pluginName_(std::move(pluginName)), clock_(clock), gpu_(gpu), shared_(shared) {}

void PerfMonitor::frameBegin() {
  const double now = clock_.seconds();
  // Between checks the earlier answer stands; switching off stops measuring at once, but the
  // queries are kept until clean().
  if (now >= nextCheck_) {
    nextCheck_ = now + kCheckPeriod;
    const PerfSharedCheck::Result& shared = shared_.check(now);
    logFolder_ = shared.markerFolder;
    if (!shared.enabled) {
      enabled_ = false;
      return;
    }
    // Only the change from off to on starts a new window, so time spent off is not counted in
    // frames per second.
    if (!enabled_) openWindow(now);
    enabled_ = true;
  } else if (!enabled_) {
    return;
  }
  frameStart_ = now;
  if (!queriesMade_) {
    gpu_.make(queries_.data(), static_cast<int>(queries_.size()));
    queriesMade_ = true;
    // New queries hold no results, so every slot starts free and the ring starts at slot 0.
    pending_.fill(false);
    ringIndex_ = 0;
  }
  collectFinishedSamples();
  // A slot still in flight leaves this frame unmeasured rather than waiting for the GPU.
  if (!pending_[ringIndex_]) gpu_.recordTimestamp(startQuery(ringIndex_));
}

void PerfMonitor::collectFinishedSamples() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!pending_[slot] || !gpu_.resultAvailable(endQuery(slot))) continue;
    const std::uint64_t t0 = gpu_.result(startQuery(slot));
    const std::uint64_t t1 = gpu_.result(endQuery(slot));
    pending_[slot] = false;
    // A pair whose end is not after its start is dropped rather than counted as zero.
    if (t0 < t1) {
      const double ms = static_cast<double>(t1 - t0) / 1e6;
      window_.gpuCount += 1;
      window_.gpuTotal += ms;
      window_.gpuMax = std::max(window_.gpuMax, ms);
    }
  }
}

void PerfMonitor::frameEnd(int width, int height, double scale) {
  if (!enabled_) return;
  const double now = clock_.seconds();
  // Skipped when frameBegin recorded no start because the slot was still in flight, so the ring
  // advances only on measured frames.
  if (!pending_[ringIndex_]) {
    gpu_.recordTimestamp(endQuery(ringIndex_));
    pending_[ringIndex_] = true;
    ringIndex_ = (ringIndex_ + 1) % kSlots;
  }
  const double cpu = (now - frameStart_) * 1000.0;
  window_.cpuCount += 1;
  window_.cpuTotal += cpu;
  window_.cpuMax = std::max(window_.cpuMax, cpu);
  // nextLog_ lies kWindow seconds after the window opened.
  if (nextLog_ > now) return;
  closeWindow(now, width, height, scale);
}

void PerfMonitor::closeWindow(double now, int width, int height, double scale) {
  // Clamped to 1 ms so a window closed at once cannot divide by zero.
  const double seconds = std::max(now - window_.start, 0.001);
  const std::string line = formatPerfLine(platform::localTimeText("%Y-%m-%d %H:%M:%S"), pluginName_, width,
                                          height, scale, window_, seconds);
  // Binary mode: the line ends in a bare line feed on every system.
  if (std::FILE* file = platform::openFile(logFolder_ + "perf.log", "ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
  openWindow(now);
}

void PerfMonitor::openWindow(double now) {
  window_ = PerfWindow{};
  window_.start = now;
  nextLog_ = now + kWindow;
}

void PerfMonitor::clean() {
  // Removes the queries only once; a later monitored frame makes them again and restarts the ring.
  if (queriesMade_) gpu_.remove(queries_.data(), static_cast<int>(queries_.size()));
  queriesMade_ = false;
  queries_.fill(0);
  pending_.fill(false);
}

}  // namespace diagnostics
