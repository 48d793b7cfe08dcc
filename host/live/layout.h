#pragma once
// Where the live host's window puts things: the panel down its right edge, and the output
// (drawn at its own size off screen) scaled into the rest of the window, centred, its aspect
// ratio kept, with black bars where the shapes differ.
#include <array>

#include "host/tools/letterbox.h"

namespace live {

// Where a window of windowW x windowH pixels shows an output of outW x outH beside a panel
// panelW pixels wide: x and y from the bottom-left corner, as GL counts them.
tool::Rect shownOutput(int windowW, int windowH, int panelW, int outW, int outH);

// The window that shows an output of outW x outH beside the panel without bars: the area
// beside the panel is as tall as the output or as the panel needs, whichever is taller, and
// as wide as the output's aspect ratio asks.
std::array<int, 2> windowSizeFor(int outW, int outH, int panelW, int panelMinH);

}  // namespace live
