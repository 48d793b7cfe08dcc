#pragma once
// Where the live host's window puts things: the panel down its right edge, and the output
// (drawn at its own size off screen) scaled into the rest of the window, centred, its aspect
// ratio kept, with black bars where the shapes differ.
#include <array>

namespace live {

// A rectangle of window pixels, counted from the bottom-left corner as GL counts them.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// What is left of a window of w x h pixels beside a panel `panelW` pixels wide.
Box outputArea(int windowW, int windowH, int panelW);

// The largest rectangle with the aspect ratio of picW x picH that fits `area`, centred in it
// (empty when either has no area).
Box fitCentred(const Box& area, int picW, int picH);

// The window that shows an output of outW x outH beside the panel without bars: the area
// beside the panel is as tall as the output or as the panel needs, whichever is taller, and
// as wide as the output's aspect ratio asks.
std::array<int, 2> windowSizeFor(int outW, int outH, int panelW, int panelMinH);

}  // namespace live
