#pragma once
// The texts of the debris programs: each GLSL file's text with, right after its #version
// line, the definitions C++ hands it (the piece count, the atlas grid, the rows of the piece
// table, the floor and its contact shadow, the shape ids), and, where a program reads or
// writes the piece table, the table's layout (debris/piece_table.glsl).
//
// debris/composite.glsl makes three kinds of program:
// - the composite that works every piece out from the state at every pixel;
// - the piece pass, which writes once per frame what the composite needs of every piece
//   into a table of kPieceTableRows x kDebrisPieces texels;
// - a composite per material, which reads that table, and has the material's row values as
//   constants in place of its material uniforms. Drawn on llvmpipe, a branch on a uniform runs
//   every material's code under a lane mask; with constants the compiler leaves out all but
//   the material's own code and folds its constant terms.
#include <string>

namespace debris {

// Rows of the piece table, a texel per piece in each (debris/piece_table.glsl's pieceRows).
constexpr int kPieceTableRows = 6;

std::string simulationText();
std::string atlasText();
std::string binsText();
std::string compositeText();
std::string pieceTableText();
// For material row `row` (0..9).
std::string compositeTextForRow(int row);

}  // namespace debris
