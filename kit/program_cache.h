#pragma once
// Process-wide cache of linked programs, keyed by GL context and source texts, so every
// further instance on a context reuses the programs of the first one. A program stays
// compiled for its context after its last user lets go of it: hosts remove an effect and add
// it again often, and compiling every program again would stall their show for a moment each
// time (and some drivers never give back all the memory of a compile).
#include <cstdint>
#include <string>

namespace kit {

struct ProgramCacheEntry;

namespace program_cache {

// Builds the cache key of a set of stage texts.
std::string makeKey(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                    const std::string* varyings, std::size_t varyingCount);

// Finds the entry for (current context, key) and takes a reference, or null. An entry whose
// program is gone (deleted behind the cache, or its context replaced by another one with the
// same handle) is dropped instead.
ProgramCacheEntry* acquire(std::uintptr_t context, const std::string& key, unsigned* programOut);
// Appends a new entry holding `program` with one reference.
ProgramCacheEntry* insert(std::uintptr_t context, std::string key, unsigned program);
// Drops one reference. A program no one uses is kept for the next instance on its context.
void release(ProgramCacheEntry* entry);
// Deletes the programs no one uses on the current context (the library is going away).
void dropUnused(std::uintptr_t context);
// Number of entries (for tests and diagnostics).
std::size_t size();

}  // namespace program_cache
}  // namespace kit
