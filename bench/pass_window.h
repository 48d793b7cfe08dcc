#pragma once
// Whole-frame and pass-group figures of one setting from a library loaded with
// FX_PASS_TIMES. That library prints the mean group times of every 30th call, counting the
// calls of all its instances, so the benchmark keeps its own count and lines windows up:
// a small "pad" instance fills calls until a window starts, then the measured frames run
// inside one window. Settings too slow for 30 frames in the time allowed run fewer, the
// pad fills the rest of the window, and the pad's own mean (measured alone first) is taken
// out again.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/input_sequence.h"
#include "bench/plugin_run.h"
#include "host/plugin_library.h"

namespace bench {

using GroupTimes = std::array<double, 8>;

struct SettingFigures {
  Cost frame{-1, -1};        // medians over the measured frames
  int frames = 0;            // measured frames
  GroupTimes groups{};       // GPU ms per frame, per group
  bool haveGroups = false;
  AllocCounts allocs;        // over allocFrames frames after settling
  int allocFrames = 0;
};

class PassWindows {
 public:
  // `timedLib` must have been loaded with FX_PASS_TIMES set and have made no call yet.
  bool create(const host::PluginLibrary& timedLib, const std::string& cutOut, std::string* error);
  void release();

  // Settles a fresh instance of the scenario, counts its allocations, then measures up to
  // 30 frames, fewer when the settling frames show the time budget would be exceeded
  // (always 30 with `fullWindow`, for settings whose group times are compared).
  bool measure(const Scenario& scenario, const InputSequence& input, const host::HostFramebuffer& out,
               double budgetSeconds, bool fullWindow, SettingFigures* fig);

 private:
  bool pad(int calls);
  bool alignWindow() { return pad((30 - static_cast<int>(calls_ % 30)) % 30); }

  const host::PluginLibrary* lib_ = nullptr;
  unsigned long long calls_ = 0;
  host::HostFramebuffer padOut_;
  InputSequence padInput_;
  std::unique_ptr<PluginRun> padRun_;
  GroupTimes padMean_{};
};

}  // namespace bench
