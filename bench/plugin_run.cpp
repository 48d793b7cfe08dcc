#include "bench/plugin_run.h"

#include <GL/glew.h>

#include "bench/timing.h"

namespace bench {

std::unique_ptr<PluginRun> PluginRun::start(const host::PluginLibrary& lib, const host::HostFramebuffer& out,
                                            const Scenario& scenario) {
  auto inst = host::PluginInstance::create(lib, out);
  if (!inst) return nullptr;
  for (const auto& [name, value] : scenario.params) {
    if (!inst->setParam(name, value)) return nullptr;
  }
  return std::unique_ptr<PluginRun>(new PluginRun(std::move(inst), scenario.cycle));
}

bool PluginRun::frame(const InputSequence& input, const host::HostFramebuffer& out) {
  if (cycle_.param && !cycle_.values.empty()) {
    inst_->setParam(cycle_.param, cycle_.values[static_cast<std::size_t>(frames_) % cycle_.values.size()]);
  }
  inst_->setTime(static_cast<double>(frames_) / 60.0);
  const bool ok = inst_->process(&input.frame(frames_), out, /*clear=*/false) == ffgl::FF_SUCCESS;
  ++frames_;
  return ok;
}

bool PluginRun::run(const InputSequence& input, const host::HostFramebuffer& out, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (!frame(input, out)) return false;
  }
  glFinish();
  return true;
}

Cost PluginRun::timedFrame(const InputSequence& input, const host::HostFramebuffer& out) {
  glFinish();
  const CostMeter meter;
  if (!frame(input, out)) return {-1.0, -1.0};
  glFinish();
  return meter.elapsed();
}

AllocCounts PluginRun::countAllocations(const InputSequence& input, const host::HostFramebuffer& out, int frames) {
  glFinish();
  beginAllocCounting();
  for (int i = 0; i < frames; ++i) frame(input, out);
  AllocCounts counts = endAllocCounting();
  glFinish();
  return counts;
}

}  // namespace bench
