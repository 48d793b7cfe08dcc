#pragma once
// The texts of the composite's programs. debris/composite.glsl is a complete program on its
// own; the stage builds two others from it:
// - the piece pass, which writes once per frame what the composite needs of every piece at
//   every pixel into a table of kPieceTableRows x 96 texels;
// - a composite per material, which reads that table, and has the material's row values as
//   constants in place of its material uniforms. Drawn on llvmpipe, a branch on a uniform runs
//   every material's code under a lane mask; with constants the compiler leaves out all but
//   the material's own code and folds its constant terms.
#include <string>

namespace debris {

// Rows of the piece table (debris/composite.glsl's pieceAt), a texel per piece in each.
constexpr int kPieceTableRows = 6;

std::string pieceTableText();
// For material row `row` (0..9).
std::string compositeTextForRow(int row);

}  // namespace debris
