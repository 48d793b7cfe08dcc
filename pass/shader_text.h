#pragma once
// GLSL text made in C++: programs made from one GLSL file's text in several versions, and
// the values C++ hands to GLSL as definitions.
#include <string>

namespace pass {

// `text` with `lines` right after its #version line, which must come first.
std::string withLinesAfterVersion(const std::string& text, const std::string& lines);

// A GLSL float literal that reads back as exactly `v` (the shortest such).
std::string glslFloat(float v);

// "#define NAME VALUE" and a new line.
std::string define(const std::string& name, const std::string& value);
std::string define(const std::string& name, float value);
// "const int NAME = VALUE;" (or float) and a new line.
std::string constant(const std::string& name, int value);
std::string constant(const std::string& name, float value);

}  // namespace pass
