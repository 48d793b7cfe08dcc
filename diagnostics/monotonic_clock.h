#pragma once
// The time source of the diagnostics, behind an interface so their timing rules can be
// driven step by step without waiting.
namespace diagnostics {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Seconds on a clock that never goes back; only differences mean anything.
  virtual double seconds() const = 0;
};

// The system's monotonic clock.
const MonotonicClock& systemMonotonicClock();

}  // namespace diagnostics
