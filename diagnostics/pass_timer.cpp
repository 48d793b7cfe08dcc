#include "diagnostics/pass_timer.h"

#include "platform/platform.h"

namespace diagnostics {

namespace {
// Read while the library is being loaded, so the switch holds for the life of the process.
const bool passTimesAtLoad = platform::getEnv("FX_PASS_TIMES").has_value();
}  // namespace

void PassTimer::mark(int section) {
  if (!enabled_ || section < 0 || section >= kSections) return;
  if (!queriesMade_) {
    gpu_.make(queries_.data(), kSections);
    queriesMade_ = true;
  }
  endActive();
  gpu_.beginElapsed(queries_[section]);
  issued_[section] = true;
  active_ = section;
}

void PassTimer::endActive() {
  if (active_ < 0) return;
  gpu_.endElapsed();
  active_ = -1;
}

void PassTimer::flush() {
  if (!enabled_) return;
  endActive();
  for (int k = 0; k < kSections; ++k) {
    if (!issued_[k]) continue;
    sums_[k] += static_cast<double>(gpu_.result(queries_[k])) / 1e6;
    issued_[k] = false;
  }
  if (++calls_ % kReportEvery != 0) return;
  const double n = static_cast<double>(kReportEvery);
  std::fprintf(out_, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
               sums_[0] / n, sums_[1] / n, sums_[2] / n, sums_[3] / n, sums_[4] / n, sums_[5] / n, sums_[6] / n,
               sums_[7] / n);
  sums_.fill(0.0);
}

PassTimer& processPassTimer() {
  static PassTimer timer(passTimesAtLoad, glGpuQueries(), stderr);
  return timer;
}

}  // namespace diagnostics
