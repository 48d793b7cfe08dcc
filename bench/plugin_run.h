#pragma once
// One plug-in instance driven frame by frame the way a host drives it, with the host's time
// advancing by 1/60 s per frame (and a cycled parameter taking its next value) and the host's
// framebuffer bound. Timed frames are bounded by glFinish, so the GPU work is inside the wall
// time.
#include <memory>

#include "bench/alloc_counter.h"
#include "bench/input_sequence.h"
#include "bench/scenarios.h"
#include "bench/timing.h"
#include "host/plugin_instance.h"

namespace bench {

class PluginRun {
 public:
  // Instantiates on `out` and applies the scenario's parameters; null on failure.
  static std::unique_ptr<PluginRun> start(const host::PluginLibrary& lib, const host::HostFramebuffer& out,
                                          const Scenario& scenario);

  // Plain frames, then glFinish; false when one fails.
  bool run(const InputSequence& input, const host::HostFramebuffer& out, int frames);
  // The host's calls of one frame only (set time, process), without waiting for the GPU.
  bool frame(const InputSequence& input, const host::HostFramebuffer& out);
  // Wall and CPU time of one frame bounded by glFinish; negative wall time when it fails.
  Cost timedFrame(const InputSequence& input, const host::HostFramebuffer& out);
  // Heap allocations over `frames` frames (the host's own calls included, attributed apart).
  AllocCounts countAllocations(const InputSequence& input, const host::HostFramebuffer& out, int frames);

 private:
  PluginRun(std::unique_ptr<host::PluginInstance> inst, Cycle cycle)
      : inst_(std::move(inst)), cycle_(std::move(cycle)) {}

  std::unique_ptr<host::PluginInstance> inst_;
  Cycle cycle_;
  int frames_ = 0;
};

}  // namespace bench
