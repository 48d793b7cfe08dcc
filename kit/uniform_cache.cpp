/*
 * Implements the cache as an open-addressing table with linear probing over FNV-1a hashes. The
 * table size is a power of two, and it grows so that at most half of its slots are in use.
 */
#include "kit/uniform_cache.h"

#include <cstring>
#include <utility>

namespace kit {

std::uint32_t UniformCache::hashOf(const char* name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char* c = name; *c; ++c) {
    h ^= static_cast<unsigned char>(*c);
    h *= 16777619u;
  }
  return h;
}

int UniformCache::find(const char* name) const {
  if (slots_.empty()) return kUnknown;
  const std::uint32_t h = hashOf(name);
  // The mask works because the size is always 64 doubled some number of times.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    // An empty slot ends the probe. Because the table is never more than half full, every probe
    // reaches one.
    if (s.location == kUnknown) return kUnknown;
    if (s.hash == h && std::strcmp(s.name.c_str(), name) == 0) return s.location;
  }
}

void UniformCache::store(const char* name, int location) {
  // With 64 slots and 32 in use, (32 + 1) * 2 = 66 > 64, so the table grows to 128. The first
  // store into an empty table grows it to 64.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::uint32_t h = hashOf(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.location == kUnknown) {
      s.hash = h;
      s.name = name;
      s.location = location;
      ++used_;
      return;
    }
    if (s.hash == h && s.name == name) {
      s.location = location;
      return;
    }
  }
}

void UniformCache::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  // The count is reset because store() counts each slot again as it is reinserted.
  used_ = 0;
  for (Slot& s : old) {
    if (s.location != kUnknown) store(s.name.c_str(), s.location);
  }
}

void UniformCache::clear() {
  slots_.clear();
  used_ = 0;
}

}  // namespace kit
