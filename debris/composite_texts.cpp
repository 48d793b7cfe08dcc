#include "debris/composite_texts.h"

#include <cstdio>

#include "debris/materials.h"
#include "glsl_texts.h"

namespace debris {

namespace {

// A GLSL float literal that reads back as exactly `v`.
std::string floatLiteral(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s = text;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// The composite's text with `lines` right after its #version line, which must come first.
std::string compositeWith(const std::string& lines) {
  const std::string text = glsl::debris_composite;
  const std::size_t body = text.find('\n') + 1;
  return text.substr(0, body) + lines + text.substr(body);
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
