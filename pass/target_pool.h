#pragma once
// Process-wide pool of one-frame RGBA8 render targets, keyed by GL context and size.
// Instances on one context share a target of a given size; a holder keeps one entry.
#include <cstddef>

#include "kit/render_target.h"

namespace pass {

struct PoolEntry;

class PoolHolder {
 public:
  PoolHolder() = default;
  PoolHolder(const PoolHolder&) = delete;
  PoolHolder& operator=(const PoolHolder&) = delete;
  ~PoolHolder() = default;  // no GL here: release() in Clean

  // Makes the holder hold a w x h RGBA8 target of the current context.
  bool acquire(int w, int h);
  void release();
  const kit::RenderTarget* target() const;
  bool held() const { return entry_ != nullptr; }

 private:
  PoolEntry* entry_ = nullptr;
};

namespace target_pool {
std::size_t size();  // number of entries, for tests
}

}  // namespace pass
