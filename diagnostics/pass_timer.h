#pragma once
// Process-wide pass timing: with FX_PASS_TIMES in the environment when the library is
// loaded, the pass groups of every render call are timed on the GPU and every 30 calls
// their per-call averages go to the standard error stream. It waits for its results at
// the end of each call, so it is for diagnosis only. GL query objects belong to one context,
// so the timer keeps its queries per context: made on the first mark there, deleted when the
// last instance on that context lets go.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "diagnostics/gpu_queries.h"
#include "diagnostics/pass_groups.h"

namespace diagnostics {

class PassTimer {
 public:
  static constexpr int kSections = kPassGroupCount;  // one per pass group
  static constexpr std::uint64_t kReportEvery = 30;
  // Identifies the GL context current on this thread.
  using ContextSource = std::uintptr_t (*)();

  PassTimer(bool enabled, GpuQueries& gpu, std::FILE* out, ContextSource contextSource);

  // An instance starts (attach) or stops (detach) timing on `context`; the last one to stop
  // deletes that context's queries, when it is current.
  void attach(std::uintptr_t context);
  void detach(std::uintptr_t context);
  // Start of section k (a PassGroup): closes the section before it, so one query is open at a
  // time.
  void mark(int section);
  // End of a render call: gathers the sections' times and reports every 30th call.
  void flush();

  bool enabled() const { return enabled_; }
  std::uintptr_t currentContext() const { return currentContext_(); }

 private:
  struct ContextQueries {
    std::uintptr_t context = 0;
    int instances = 0;
    bool made = false;
    std::array<std::uint32_t, kSections> names{};
  };
  ContextQueries* find(std::uintptr_t context);
  ContextQueries& current();  // the current context's, added when missing
  void endActive();

  bool enabled_;
  GpuQueries& gpu_;
  std::FILE* out_;
  ContextSource currentContext_;
  std::vector<ContextQueries> contexts_;
  std::array<bool, kSections> issued_{};
  std::array<double, kSections> sums_{};  // ms
  int active_ = -1;
  std::uint64_t calls_ = 0;
};

// The timer of the process, switched by FX_PASS_TIMES as the library was loaded, on the GL
// context current on this thread; it writes to the standard error stream. Null once it has
// been destroyed during process exit (a host may deinstantiate from its own exit-time
// destructor after that).
PassTimer* processPassTimer();

// One instance's use of the process's timer, on the context current when it attaches.
// Attach and detach are idempotent; detach runs in the instance's clean-up. Once the
// process's timer is gone every call does nothing.
class PassTimeUse {
 public:
  void attach();
  void detach();
  void mark(int section);
  void flush();

 private:
  bool attached_ = false;
  std::uintptr_t context_ = 0;
};

}  // namespace diagnostics
