/*
 * Builds GLSL source pieces: inserting lines after the version line, exact float literals, and
 * #define and const lines.
 */
#include "pass/shader_text.h"

#include <charconv>

namespace pass {

std::string withLinesAfterVersion(const std::string& text, const std::string& lines) {
  // With no new line, npos + 1 wraps to 0, so the lines go before the whole text.
  const std::size_t body = text.find('\n') + 1;
  return text.substr(0, body) + lines + text.substr(body);
}

std::string glslFloat(float v) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, v);
  // std::to_chars with no precision writes the shortest text that reads back as the same float.
  std::string s(text, end.ptr);
  // GLSL needs a point or exponent to read the value as a float, so "2" becomes "2.0", while
  // "1e-10" is kept as it is.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string define(const std::string& name, const std::string& value) {
  return "#define " + name + " " + value + "\n";
}

std::string define(const std::string& name, float value) { return define(name, glslFloat(value)); }

std::string constant(const std::string& name, int value) {
  return "const int " + name + " = " + std::to_string(value) + ";\n";
}

std::string constant(const std::string& name, float value) {
  return "const float " + name + " = " + glslFloat(value) + ";\n";
}

}  // namespace pass
