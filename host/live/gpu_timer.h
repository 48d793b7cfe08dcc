#pragma once
// The host's own GPU time of each plug-in frame: timestamp queries before and after code 17
// (timestamps, so that a plug-in's own elapsed-time queries may run inside), read a few
// frames later so that reading never waits for the GPU.
#include <array>
#include <cstdint>
#include <optional>

namespace live {

class GpuTimer {
 public:
  void create();
  void release();  // with the context current
  void begin();
  void end();
  // The GPU time in ms of the oldest frame whose result has arrived since the last call.
  std::optional<double> collect();

 private:
  static constexpr std::size_t kSlots = 4;
  std::array<std::uint32_t, kSlots * 2> queries_{};
  std::array<bool, kSlots> pending_{};
  std::size_t next_ = 0;   // slot of the next frame
  std::size_t oldest_ = 0;  // slot of the oldest pending frame
};

}  // namespace live
