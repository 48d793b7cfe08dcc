#pragma once
// Fitting a picture into the output frame without distorting it.
#include "host/host_gl.h"

namespace tool {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle with the source's aspect ratio that fits into the frame, centred.
Rect fitInside(int srcW, int srcH, int frameW, int frameH);

// Resamples a premultiplied image to w x h with a filter wide enough for shrinking, so a
// large still does not alias.
host::Image resample(const host::Image& src, int w, int h);

// Draws `src` over `dst` (premultiplied "over") with its bottom-left corner at (x, y),
// clipped to dst.
void drawOver(host::Image& dst, const host::Image& src, int x, int y);

// The part of `src` at `fromTop` (x and y counted from its top-left corner), cut to src.
host::Image cropped(const host::Image& src, const Rect& fromTop);

// The picture fitted into a frame of `background` (letterbox or pillarbox bars).
host::Image letterbox(const host::Image& src, int frameW, int frameH, const float background[4]);

}  // namespace tool
