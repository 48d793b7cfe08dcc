#pragma once
// A viewport: where in its framebuffer a pass draws, in pixels.

namespace pass {

struct Viewport {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
};

// The GL viewport, and setting it.
Viewport currentViewport();
void setViewport(const Viewport& viewport);

}  // namespace pass
