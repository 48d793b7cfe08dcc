#pragma once
// The GPU query calls the diagnostics make, behind an interface so that their bookkeeping
// (ring of timestamp pairs, one open elapsed-time query) can be checked without a GPU.
#include <cstdint>

namespace diagnostics {

class GpuQueries {
 public:
  virtual void make(std::uint32_t* names, int count) = 0;
  virtual void remove(const std::uint32_t* names, int count) = 0;
  // Records the GPU time once all earlier commands have completed.
  virtual void recordTimestamp(std::uint32_t name) = 0;
  virtual void beginElapsed(std::uint32_t name) = 0;
  virtual void endElapsed() = 0;
  // Whether the result can be read without waiting.
  virtual bool resultAvailable(std::uint32_t name) = 0;
  // The 64-bit result in nanoseconds; waits for the GPU when it is not available yet.
  virtual std::uint64_t result(std::uint32_t name) = 0;

 protected:
  // Never deleted through this interface. The GL backend has nothing to destroy, so it is
  // still there for an instance that a host deinstantiates during process exit.
  ~GpuQueries() = default;
};

// Timer queries of the GL context current on this thread.
GpuQueries& glGpuQueries();

}  // namespace diagnostics
