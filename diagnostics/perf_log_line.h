#pragma once
// The text of one "perf.log" line: plain formatting, no files and no clocks.
#include <string>

#include "kit/ffgl.h"

namespace fx {

// What the monitor gathered over one window.
struct PerfWindow {
  double start = 0;  // s
  double cpuTotal = 0, cpuMax = 0;  // ms
  double gpuTotal = 0, gpuMax = 0;  // ms
  int cpuCount = 0, gpuCount = 0;
};

// The plug-in's 16-character name field, which need not be terminated; empty without a record.
std::string pluginNameField(const ffgl::PluginInfoStruct* info);

// One line, ending in a bare line feed: timestamp, name, viewport size, render scale in
// percent, frames per second over `seconds`, GPU mean and maximum (mean -1 without GPU
// samples), CPU mean and maximum.
std::string formatPerfLine(const std::string& timestamp, const std::string& name, int width, int height,
                           double scale, const PerfWindow& window, double seconds);

}  // namespace fx
