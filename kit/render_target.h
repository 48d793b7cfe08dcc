#pragma once
// One framebuffer with one colour texture: linear filtering (nearest for an integer format),
// clamp-to-edge, no mipmaps, no depth. Move-only; the destructor makes no GL call: call release().
#include <utility>

namespace kit {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  RenderTarget(RenderTarget&& o) noexcept { *this = std::move(o); }
  RenderTarget& operator=(RenderTarget&& o) noexcept {
    std::swap(fbo_, o.fbo_);
    std::swap(texture_, o.texture_);
    std::swap(width_, o.width_);
    std::swap(height_, o.height_);
    std::swap(format_, o.format_);
    return *this;
  }

  // internalFormat: GL_RGBA8, GL_RGBA16F, GL_RGBA32F or GL_RGBA32UI. Releases what it held
  // first. clear() is for the colour formats.
  bool create(int width, int height, unsigned internalFormat);
  void release();
  bool valid() const { return fbo_ != 0; }
  unsigned framebuffer() const { return fbo_; }
  unsigned texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  unsigned format() const { return format_; }
  // Clears to a colour with the viewport set to the whole target; restores the framebuffer
  // binding and the viewport.
  void clear(float r, float g, float b, float a) const;

 private:
  unsigned fbo_ = 0;
  unsigned texture_ = 0;
  int width_ = 0;
  int height_ = 0;
  unsigned format_ = 0;
};

}  // namespace kit
