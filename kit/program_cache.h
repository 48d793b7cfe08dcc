#pragma once
// Process-wide cache of linked programs, keyed by GL context and source texts, so every
// further instance on a context reuses the programs of the first one.
#include <cstdint>
#include <string>

namespace kit {

struct ProgramCacheEntry;

namespace program_cache {

// Builds the cache key of a set of stage texts.
std::string makeKey(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                    const std::string* varyings, std::size_t varyingCount);

// Finds a live entry for (current context, key) and takes a reference, or null.
ProgramCacheEntry* acquire(std::uintptr_t context, const std::string& key, unsigned* programOut);
// Appends a new entry holding `program` with one reference.
ProgramCacheEntry* insert(std::uintptr_t context, std::string key, unsigned program);
// Drops one reference; deletes the program when it was the last one.
void release(ProgramCacheEntry* entry);
// Number of entries (for tests and diagnostics).
std::size_t size();

}  // namespace program_cache
}  // namespace kit
