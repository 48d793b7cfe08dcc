#pragma once
// A tiny built-in 5 x 7 pixel font for labels on contact sheets (no font files needed).
#include <string>

#include "host/host_gl.h"

namespace tool {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
constexpr int kGlyphAdvance = kGlyphColumns + 1;  // one blank column between glyphs

// Width in pixels of `text` drawn at `scale` (each font pixel becomes scale x scale).
int textWidth(const std::string& text, int scale);
inline int textHeight(int scale) { return kGlyphRows * scale; }

// Whether the glyph of `c` has its pixel at (column, row from the top) set; characters
// outside printable ASCII draw as '?'.
bool glyphPixel(char c, int column, int row);

// Draws opaque text with its top-left corner at (left, top), measured from the image's
// top-left corner.
void drawText(host::Image& image, int left, int top, const std::string& text, int scale, const float rgba[4]);

}  // namespace tool
