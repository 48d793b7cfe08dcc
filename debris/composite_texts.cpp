/*
 * Builds the two derived texts of debris/composite.glsl by inserting lines after its #version
 * line. The piece pass gets one switch. A material's composite gets two switches, then each of the
 * row's composite floats as a GLSL constant, then its shape as an integer constant.
 */
#include "debris/composite_texts.h"

#include <cstdio>

#include "debris/materials.h"
#include "glsl_texts.h"
#include "pass/shader_text.h"

namespace debris {

namespace {

// A GLSL float literal that reads back as exactly `v`.
std::string floatLiteral(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s = text;
  // "%.9g" prints whole values without a point, so 1.0f comes out as "1"; appending ".0" keeps it
  // a float literal in GLSL, while output with a point or an exponent already is one.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string compositeWith(const std::string& lines) {
  return pass::withLinesAfterVersion(glsl::debris_composite, lines);
}

}  // namespace

std::string pieceTableText() { return compositeWith("#define PIECE_TABLE_PASS\n"); }

std::string compositeTextForRow(int row) {
  const MaterialRow& m = kMaterialRows[static_cast<std::size_t>(row)];
  std::string lines = "#define PIECE_TABLE\n#define MATERIAL_CONSTANTS\n";
  for (const MaterialFloatUniform& u : kCompositeMaterialFloats)
    lines += std::string("const float ") + u.name + " = " + floatLiteral(m.*(u.member)) + ";\n";
  lines += "const int mShape = " + std::to_string(m.mShape) + ";\n";
  return compositeWith(lines);
}

}  // namespace debris
