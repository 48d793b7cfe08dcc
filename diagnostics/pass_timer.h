#pragma once
// Process-wide pass timing: with FX_PASS_TIMES in the environment when the library is
// loaded, the eight sections of every render call are timed on the GPU and every 30 calls
// their per-call averages go to the standard error stream. It waits for its results at
// the end of each call, so it is for diagnosis only.
#include <array>
#include <cstdint>
#include <cstdio>

#include "diagnostics/gpu_queries.h"

namespace diagnostics {

class PassTimer {
 public:
  static constexpr int kSections = 8;  // stab, fields, hist, pre, state, main, blit, debris
  static constexpr std::uint64_t kReportEvery = 30;

  PassTimer(bool enabled, GpuQueries& gpu, std::FILE* out) : enabled_(enabled), gpu_(gpu), out_(out) {}

  // Start of section k (0..7): closes the section before it, so one query is open at a time.
  void mark(int section);
  // End of a render call: gathers the sections' times and reports every 30th call.
  void flush();

  bool enabled() const { return enabled_; }

 private:
  void endActive();

  bool enabled_;
  GpuQueries& gpu_;
  std::FILE* out_;
  bool queriesMade_ = false;
  std::array<std::uint32_t, kSections> queries_{};
  std::array<bool, kSections> issued_{};
  std::array<double, kSections> sums_{};  // ms
  int active_ = -1;
  std::uint64_t calls_ = 0;
};

// The timer of the process, switched by FX_PASS_TIMES as the library was loaded; it writes
// to the standard error stream and its queries live as long as the process.
PassTimer& processPassTimer();

}  // namespace diagnostics
