#include "kit/framebuffer.h"

#include "kit/gl.h"

namespace kit {

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept {
  if (this != &other) {
    release();
    name_ = std::exchange(other.name_, 0u);
  }
  return *this;
}

bool Framebuffer::create() {
  if (!name_) glGenFramebuffers(1, &name_);
  return name_ != 0;
}

void Framebuffer::release() {
  if (name_) glDeleteFramebuffers(1, &name_);
  name_ = 0;
}

}  // namespace kit
