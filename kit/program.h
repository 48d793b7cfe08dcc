#pragma once
// A GL program compiled through the process-wide program cache, with its own cache of
// uniform locations. Move-only; the destructor makes no GL call: call release().
#include <string>
#include <vector>

#include "kit/uniform_cache.h"

namespace kit {

struct ProgramCacheEntry;

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  Program(Program&& other) noexcept;
  // Releases the program held so far.
  Program& operator=(Program&& other) noexcept;
  ~Program() = default;

  // Compiles (or takes from the cache) a program. Errors are written as one line each.
  bool compile(const std::string& vertex, const std::string& fragment, const std::string& geometry = {},
               const std::vector<std::string>& varyings = {});
  void release();

  bool valid() const { return program_ != 0; }
  unsigned name() const { return program_; }
  void use() const;

  // Location of a uniform of this program (-1 when it has none), remembered until recompiled.
  int location(const char* uniform);
  void setInt(const char* uniform, int v);
  void setFloat(const char* uniform, float v);
  void setVec2(const char* uniform, float x, float y);
  void setVec4(const char* uniform, float x, float y, float z, float w);

 private:
  unsigned program_ = 0;
  ProgramCacheEntry* entry_ = nullptr;
  UniformCache uniforms_;
};

}  // namespace kit
