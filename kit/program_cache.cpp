#include "kit/program_cache.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/exit_safe.h"
#include "kit/gl.h"

namespace kit {

struct ProgramCacheEntry {
  std::uintptr_t context = 0;
  std::string key;
  unsigned program = 0;
  int refs = 0;
};

namespace program_cache {
namespace {

// The lock guards the list only; it is never held across a GL compile.
struct Cache {
  std::mutex mutex;
  std::vector<std::unique_ptr<ProgramCacheEntry>> entries;
};
// Null once destroyed during process exit: nothing is cached or released from then on.
Cache* cache() { return ExitSafe<Cache>::get(); }

}  // namespace

std::string makeKey(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                    const std::string* varyings, std::size_t varyingCount) {
  std::string key;
  key.reserve(vertex.size() + geometry.size() + fragment.size() + 8);
  key += vertex;
  key += '\x01';
  key += geometry;
  key += '\x01';
  key += fragment;
  for (std::size_t i = 0; i < varyingCount; ++i) {
    key += varyings[i];
    key += '\x02';
  }
  return key;
}

ProgramCacheEntry* acquire(std::uintptr_t context, const std::string& key, unsigned* programOut) {
  Cache* c = cache();
  if (!c) return nullptr;
  std::lock_guard<std::mutex> lock(c->mutex);
  for (auto& e : c->entries) {
    if (e->context == context && e->key == key && glIsProgram(e->program)) {
      ++e->refs;
      *programOut = e->program;
      return e.get();
    }
  }
  return nullptr;
}

ProgramCacheEntry* insert(std::uintptr_t context, std::string key, unsigned program) {
  auto entry = std::make_unique<ProgramCacheEntry>();
  entry->context = context;
  entry->key = std::move(key);
  entry->program = program;
  entry->refs = 1;
  ProgramCacheEntry* raw = entry.get();
  Cache* c = cache();
  if (!c) return nullptr;
  std::lock_guard<std::mutex> lock(c->mutex);
  c->entries.push_back(std::move(entry));
  return raw;
}

void release(ProgramCacheEntry* entry) {
  Cache* c = cache();
  if (!entry || !c) return;
  unsigned toDelete = 0;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    auto& list = c->entries;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == entry; });
    if (it == list.end()) return;
    if (entry->refs <= 1) {
      toDelete = entry->program;
      list.erase(it);
    } else {
      --entry->refs;
      return;
    }
  }
  if (toDelete && glIsProgram(toDelete)) glDeleteProgram(toDelete);
}

std::size_t size() {
  Cache* c = cache();
  if (!c) return 0;
  std::lock_guard<std::mutex> lock(c->mutex);
  return c->entries.size();
}

}  // namespace program_cache
}  // namespace kit
