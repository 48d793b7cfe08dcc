/*
 * Assembles each debris program's source by inserting text after its #version line. First come a
 * variant's switches, then constants generated from the C++ values, then the piece table's layout
 * where the program needs it, then any row constants. The shaders thus see the same counts the
 * stage uses to size its targets.
 */
#include "debris/program_texts.h"

#include "debris/debris_frame.h"
#include "debris/materials.h"
#include "glsl_texts.h"
#include "pass/shader_text.h"

namespace debris {

namespace {

std::string definitions() {
  std::string d = pass::constant("DEBRIS_PIECES", kDebrisPieces) +
                  pass::constant("ATLAS_COLUMNS", kDebrisAtlasColumns) +
                  pass::constant("ATLAS_ROWS", kDebrisAtlasRows) +
                  pass::constant("PIECE_TABLE_ROWS", kPieceTableRows) + pass::constant("FLOOR_LINE", kFloorLine) +
                  pass::constant("SHADOW_BAND", kShadowBand) + pass::constant("SHADOW_SQUEEZE", kShadowSqueeze) +
                  pass::constant("SHADOW_HEIGHT", kShadowHeight) + pass::constant("SHADOW_FALLOFF", kShadowFalloff);
  // Each shape name is defined as its enum index, from SHAPE_FRAGMENT as 0 to SHAPE_DIGITAL as 8.
  for (int shape = 0; shape < kShapeCount; ++shape) {
    d += pass::constant(kShapeNames[static_cast<std::size_t>(shape)], shape);
  }
  return d;
}

// `text` with, after its #version line, the switches of its variant, the definitions, the
// piece table's layout and then `more`. The switches come first: they name the program.
std::string withPieceTable(const char* text, const std::string& switches, const std::string& more = {}) {
  return pass::withLinesAfterVersion(text, switches + definitions() + glsl::debris_piece_table + more);
}

}  // namespace

// The simulation and the atlas get only the definitions, without the piece table's layout.
std::string simulationText() { return pass::withLinesAfterVersion(glsl::debris_simulation, definitions()); }

std::string atlasText() { return pass::withLinesAfterVersion(glsl::debris_atlas, definitions()); }

std::string binsText() { return withPieceTable(glsl::debris_bins, ""); }

std::string compositeText() { return withPieceTable(glsl::debris_composite, ""); }

std::string pieceTableText() {
  return withPieceTable(glsl::debris_composite, "#define PIECE_TABLE_PASS\n");
}

std::string compositeTextForRow(int row) {
  const MaterialRow& m = kMaterialRows[static_cast<std::size_t>(row)];
  std::string constants;
  for (const MaterialFloatUniform& u : kCompositeMaterialFloats) constants += pass::constant(u.name, m.*(u.member));
  // mShape is written as the shape's name, such as SHAPE_DROP for Water. That name resolves to the
  // constant from definitions(), which withPieceTable places before these constants.
  constants += std::string("const int mShape = ") + kShapeNames[static_cast<std::size_t>(m.mShape)] + ";\n";
  return withPieceTable(glsl::debris_composite, "#define PIECE_TABLE\n#define MATERIAL_CONSTANTS\n", constants);
}

}  // namespace debris
