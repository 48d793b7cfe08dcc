#include "kit/program_cache.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/exit_safe.h"
#include "kit/gl.h"

namespace kit {

// What the link of a program gave, to tell our program from another under the same name.
struct ProgramPrint {
  GLint linked = 0, attachedShaders = 0, uniforms = 0, uniformNameLength = 0, attributes = 0;
  bool operator==(const ProgramPrint& o) const {
    return linked == o.linked && attachedShaders == o.attachedShaders && uniforms == o.uniforms &&
           uniformNameLength == o.uniformNameLength && attributes == o.attributes;
  }
};

struct ProgramCacheEntry {
  std::uintptr_t context = 0;
  std::string key;
  unsigned program = 0;
  int refs = 0;
  ProgramPrint print;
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

ProgramPrint printOf(unsigned program) {
  ProgramPrint p;
  glGetProgramiv(program, GL_LINK_STATUS, &p.linked);
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &p.attachedShaders);
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &p.uniforms);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &p.uniformNameLength);
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &p.attributes);
  return p;
}

// A program in use is ours. One kept without users may have died with its context, and a new
// context with the same handle may hold another program under its name.
bool stillOurs(const ProgramCacheEntry& e) {
  return glIsProgram(e.program) && (e.refs > 0 || printOf(e.program) == e.print);
}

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
  auto& list = c->entries;
  for (auto it = list.begin(); it != list.end(); ++it) {
    ProgramCacheEntry& e = **it;
    if (e.context != context || e.key != key) continue;
    if (!stillOurs(e)) {
      list.erase(it);  // the name is not ours to delete
      return nullptr;
    }
    ++e.refs;
    *programOut = e.program;
    return &e;
  }
  return nullptr;
}

ProgramCacheEntry* insert(std::uintptr_t context, std::string key, unsigned program) {
  auto entry = std::make_unique<ProgramCacheEntry>();
  entry->context = context;
  entry->key = std::move(key);
  entry->program = program;
  entry->refs = 1;
  entry->print = printOf(program);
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
  std::lock_guard<std::mutex> lock(c->mutex);
  const auto& list = c->entries;
  const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == entry; });
  if (listed && entry->refs > 0) --entry->refs;
}

void dropUnused(std::uintptr_t context) {
  Cache* c = cache();
  if (!c) return;
  std::vector<unsigned> doomed;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    auto& list = c->entries;
    for (auto it = list.begin(); it != list.end();) {
      ProgramCacheEntry& e = **it;
      if (e.context != context || e.refs > 0) {
        ++it;
        continue;
      }
      if (stillOurs(e)) doomed.push_back(e.program);
      it = list.erase(it);
    }
  }
  for (unsigned program : doomed) glDeleteProgram(program);
}

std::size_t size() {
  Cache* c = cache();
  if (!c) return 0;
  std::lock_guard<std::mutex> lock(c->mutex);
  return c->entries.size();
}

}  // namespace program_cache
}  // namespace kit
