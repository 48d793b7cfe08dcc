#include "debris/composite_variants.h"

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

}  // namespace

std::string compositeTextForRow(int row) {
  const MaterialRow& m = kMaterialRows[static_cast<std::size_t>(row)];
  std::string constants = "#define MATERIAL_CONSTANTS\n";
  for (const MaterialFloatUniform& u : kCompositeMaterialFloats)
    constants += std::string("const float ") + u.name + " = " + floatLiteral(m.*(u.member)) + ";\n";
  constants += "const int mShape = " + std::to_string(m.mShape) + ";\n";
  // Right after the #version line, which must come first.
  const std::string text = glsl::debris_composite;
  const std::size_t body = text.find('\n') + 1;
  return text.substr(0, body) + constants + text.substr(body);
}

}  // namespace debris
