#pragma once
// A framebuffer object whose owner attaches its own textures before each draw. Move-only:
// a moved-from framebuffer owns nothing. The destructor makes no GL call: call release().
#include <utility>

namespace kit {

class Framebuffer {
 public:
  Framebuffer() = default;
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  Framebuffer(Framebuffer&& other) noexcept : name_(std::exchange(other.name_, 0u)) {}
  // Releases the framebuffer held so far.
  Framebuffer& operator=(Framebuffer&& other) noexcept;
  ~Framebuffer() = default;

  // Makes the framebuffer when there is none; false when GL gives no name.
  bool create();
  void release();
  bool valid() const { return name_ != 0; }
  unsigned name() const { return name_; }

 private:
  unsigned name_ = 0;
};

}  // namespace kit
