/*
 * Formats one performance log line from a window's totals: a first snprintf call measures the text
 * and a second fills a string of that size.
 */
#include "diagnostics/perf_log_line.h"

#include <algorithm>
#include <cstdio>

namespace diagnostics {

std::string formatPerfLine(const std::string& timestamp, const std::string& name, int width, int height,
                           double scale, const PerfWindow& window, double seconds) {
  // Frames per second counts CPU samples; e.g. 300 frames over 5 s gives 60.
  const double fps = window.cpuCount / seconds;
  const double gpuMean = window.gpuCount > 0 ? window.gpuTotal / window.gpuCount : -1.0;
  // The max with 1 keeps an empty window from dividing by zero; its CPU mean then prints as 0.
  const double cpuMean = window.cpuTotal / std::max(window.cpuCount, 1);
  const char* format =
      "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n";
  const int length = std::snprintf(nullptr, 0, format, timestamp.c_str(), name.c_str(), width, height,
                                   scale * 100.0, fps, gpuMean, window.gpuMax, cpuMean, window.cpuMax);
  // The extra byte holds the terminator snprintf writes; a negative length from a formatting error
  // leaves just that byte.
  std::string line(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, timestamp.c_str(), name.c_str(), width, height, scale * 100.0,
                fps, gpuMean, window.gpuMax, cpuMean, window.cpuMax);
  // Drops the terminator so the string ends at the line feed.
  line.pop_back();
  return line;
}

}  // namespace diagnostics
