#pragma once
// Two render targets used in turn: a pass reads the newest and writes the other.
#include "kit/render_target.h"

namespace pass {

struct PingPong {
  kit::RenderTarget target[2];
  int newestIndex = 0;

  kit::RenderTarget& newest() { return target[newestIndex]; }
  kit::RenderTarget& older() { return target[1 - newestIndex]; }
  const kit::RenderTarget& newest() const { return target[newestIndex]; }
  void flip() { newestIndex = 1 - newestIndex; }
  bool valid() const { return target[0].valid() && target[1].valid(); }
  bool create(int w, int h, unsigned format) {
    newestIndex = 0;
    return target[0].create(w, h, format) && target[1].create(w, h, format);
  }
  void release() {
    target[0].release();
    target[1].release();
    newestIndex = 0;
  }
  void clear(float r, float g, float b, float a) const {
    target[0].clear(r, g, b, a);
    target[1].clear(r, g, b, a);
  }
};

}  // namespace pass
