#pragma once
// Programs made from one GLSL file's text in several versions, chosen by definitions.
#include <string>

namespace pass {

// `text` with `lines` right after its #version line, which must come first.
std::string withLinesAfterVersion(const std::string& text, const std::string& lines);

}  // namespace pass
