#pragma once
// The yardstick every figure is divided by: one full-screen draw that copies the input
// texture into the output framebuffer, nothing else.
#include "host/host_gl.h"

namespace bench {

class CopyBaseline {
 public:
  bool create();
  void release();
  // One copy of `input` into `out` (draw only; the caller bounds it with glFinish).
  void draw(const host::InputTexture& input, const host::HostFramebuffer& out) const;

 private:
  unsigned program_ = 0;
  unsigned vao_ = 0;
  int srcLoc_ = -1;
  int maxUVLoc_ = -1;
};

}  // namespace bench
