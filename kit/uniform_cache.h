#pragma once
// Name-to-location cache of one program's uniforms. Looking a name up allocates only the
// first time it is seen, so steady-state frames make no heap allocation.
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class UniformCache {
 public:
  static constexpr int kUnknown = -2;
  // Location stored for `name`, or kUnknown.
  int find(const char* name) const;
  void store(const char* name, int location);
  void clear();

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::string name;
    int location = kUnknown;
  };
  static std::uint32_t hashOf(const char* name);
  void grow();
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace kit
