#pragma once
// A framebuffer that draws into several textures at once, one per fragment output, for
// passes that make more than one result per texel. Its attachments change from draw to
// draw (ping-pong targets). The destructor makes no GL call: call release().
#include <initializer_list>

#include "kit/framebuffer.h"

namespace pass {

class OutputSet {
 public:
  // Attaches `textures` as colour outputs 0, 1, ... (the framebuffer is made on first use),
  // leaves it bound and draws into all of them. At most kit::kDrawBuffersUsed outputs: the
  // kit's host state guard sets blending and colour masks for that many draw buffers.
  void bind(std::initializer_list<unsigned> textures);
  unsigned framebuffer() const { return fbo_.name(); }
  void release() { fbo_.release(); }

 private:
  kit::Framebuffer fbo_;
};

}  // namespace pass
