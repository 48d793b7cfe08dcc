#include "fxbase/target_pool.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/gl.h"
#include "platform/platform.h"

namespace fx {

struct PoolEntry {
  std::uintptr_t context = 0;
  int width = 0;
  int height = 0;
  unsigned format = GL_RGBA8;
  int refs = 0;
  kit::RenderTarget target;
};

namespace {
// Touched only from Render and Clean on the host's thread, so it carries no lock. Never
// destroyed: a host may still deinstantiate during process exit, after static destructors.
std::vector<std::unique_ptr<PoolEntry>>& pool() {
  static auto* entries = new std::vector<std::unique_ptr<PoolEntry>>;
  return *entries;
}

bool matches(const PoolEntry& e, std::uintptr_t context, int w, int h) {
  return e.context == context && e.width == w && e.height == h && e.format == GL_RGBA8 && e.target.valid();
}
}  // namespace

bool PoolHolder::acquire(int w, int h) {
  const std::uintptr_t context = platform::currentGlContext();
  if (entry_ && matches(*entry_, context, w, h)) return true;
  release();
  for (auto& e : pool()) {
    if (matches(*e, context, w, h)) {
      ++e->refs;
      entry_ = e.get();
      return true;
    }
  }
  auto entry = std::make_unique<PoolEntry>();
  entry->context = context;
  entry->width = w;
  entry->height = h;
  entry->refs = 1;
  if (!entry->target.create(w, h, GL_RGBA8)) return false;
  entry_ = entry.get();
  pool().push_back(std::move(entry));
  return true;
}

void PoolHolder::release() {
  PoolEntry* e = entry_;
  entry_ = nullptr;
  if (!e) return;
  if (--e->refs > 0) return;
  auto& entries = pool();
  auto it = std::find_if(entries.begin(), entries.end(), [e](const auto& p) { return p.get() == e; });
  if (it != entries.end()) {
    (*it)->target.release();
    entries.erase(it);
  }
}

const kit::RenderTarget* PoolHolder::target() const { return entry_ ? &entry_->target : nullptr; }

namespace target_pool {
std::size_t size() { return pool().size(); }
}  // namespace target_pool

}  // namespace fx
