#include "fxbase/memory_passes.h"

namespace fx {

// Placeholder until the memory passes land: configuration only, no pass runs.
void MemoryPasses::configure(const HistoryConfig& history, const PreConfig& pre, const StateConfig& state) {
  history_ = history;
  pre_ = pre;
  state_ = state;
}
bool MemoryPasses::compileInputCopy(const std::string&) { return true; }
bool MemoryPasses::compilePre(const std::string&, const std::string&) { return true; }
bool MemoryPasses::compileState(const std::string&, const std::string&) { return true; }
void MemoryPasses::runHistory(const FrameContext&, const kit::Quad&, const MemoryInputs&) {}
void MemoryPasses::runPre(const FrameContext&, const kit::Quad&, const MemoryInputs&, kit::Plugin&) {}
void MemoryPasses::runState(const FrameContext&, const kit::Quad&, const MemoryInputs&, kit::Plugin&) {}
void MemoryPasses::bindForMain(kit::Program&, const FrameContext&) {}
void MemoryPasses::unbindForMain() {}
void MemoryPasses::release() {}

}  // namespace fx
