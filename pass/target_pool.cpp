/*
 * Keeps the pooled entries in an exit-safe vector. A holder points at one entry and adds one to
 * its count. When the count reaches zero the entry's target is deleted and the entry is removed.
 * Entries are found by context, size and format, and only a valid target matches.
 */
#include "pass/target_pool.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/exit_safe.h"
#include "kit/gl.h"
#include "platform/platform.h"

namespace pass {

// `refs` is the number of holders pointing at this entry.
struct PoolEntry {
  std::uintptr_t context = 0;
  int width = 0;
  int height = 0;
  unsigned format = GL_RGBA8;
  int refs = 0;
  kit::RenderTarget target;
};

namespace {
// Touched only from Render and Clean on the host's thread, so it carries no lock. Null once
// destroyed during process exit: the entries went with it, so holders only forget theirs.
using Pool = std::vector<std::unique_ptr<PoolEntry>>;
Pool* pool() { return kit::ExitSafe<Pool>::get(); }

bool matches(const PoolEntry& e, std::uintptr_t context, int w, int h) {
  return e.context == context && e.width == w && e.height == h && e.format == GL_RGBA8 && e.target.valid();
}
}  // namespace

bool PoolHolder::acquire(int w, int h) {
  const std::uintptr_t context = platform::currentGlContext();
  // After the pool is destroyed at exit, the holder only drops its pointer.
  if (!pool()) {
    entry_ = nullptr;
    return false;
  }
  // The entry already held still matches, so nothing changes.
  if (entry_ && matches(*entry_, context, w, h)) return true;
  // The old entry is given up first, so a holder counts toward one entry at most.
  release();
  for (auto& e : *pool()) {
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
  // On failure the unique_ptr deletes the entry, and entry_ stays null from release().
  if (!entry->target.create(w, h, GL_RGBA8)) return false;
  entry_ = entry.get();
  pool()->push_back(std::move(entry));
  return true;
}

void PoolHolder::release() {
  PoolEntry* e = entry_;
  entry_ = nullptr;
  if (!e || !pool()) return;
  // Other holders still use the entry.
  if (--e->refs > 0) return;
  Pool& entries = *pool();
  auto it = std::find_if(entries.begin(), entries.end(), [e](const auto& p) { return p.get() == e; });
  if (it != entries.end()) {
    (*it)->target.release();
    entries.erase(it);
  }
}

// This returns null once the pool is gone, even if the holder still has its pointer.
const kit::RenderTarget* PoolHolder::target() const { return entry_ && pool() ? &entry_->target : nullptr; }

namespace target_pool {
std::size_t size() { return pool() ? pool()->size() : 0; }
}  // namespace target_pool

}  // namespace pass
