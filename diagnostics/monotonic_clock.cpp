/*
 * Backs the diagnostics' clock interface with the platform's monotonic seconds, through one
 * function-local static instance that every caller shares.
 */
#include "diagnostics/monotonic_clock.h"

#include "platform/platform.h"

namespace diagnostics {

namespace {
class SystemMonotonicClock final : public MonotonicClock {
 public:
  double seconds() const override { return platform::monotonicSeconds(); }
};
}  // namespace

const MonotonicClock& systemMonotonicClock() {
  static const SystemMonotonicClock clock;
  return clock;
}

}  // namespace diagnostics
