#pragma once
// The text of one "perf.log" line: plain formatting, no files and no clocks.
#include <string>

namespace diagnostics {

// What the monitor gathered over one window.
struct PerfWindow {
  double start = 0;  // s
  double cpuTotal = 0, cpuMax = 0;  // ms
  double gpuTotal = 0, gpuMax = 0;  // ms
  int cpuCount = 0, gpuCount = 0;
};

// One line, ending in a bare line feed: timestamp, name, viewport size, render scale in
// percent, frames per second over `seconds`, GPU mean and maximum (mean -1 without GPU
// samples), CPU mean and maximum.
std::string formatPerfLine(const std::string& timestamp, const std::string& name, int width, int height,
                           double scale, const PerfWindow& window, double seconds);

}  // namespace diagnostics
