#pragma once
// Colours written on the command line: "#rrggbb", "#rrggbbaa", "r,g,b[,a]" in 0..1, a few
// names, or "transparent".
#include <array>
#include <string>

namespace tool {

// Premultiplied RGBA in 0..1.
using Colour = std::array<float, 4>;

bool parseColour(const std::string& text, Colour& out);

}  // namespace tool
