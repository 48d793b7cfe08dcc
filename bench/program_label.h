#pragma once
// A readable name for a program from its fragment text: the GLSL file of this tree it was
// made from ("fields/blur.glsl"), "main", "pre" or "state" for an effect's assembled
// programs, else the first comment of the text.
#include <string>

namespace bench {

std::string programLabel(const std::string& fragmentText);

}  // namespace bench
