#include "pass/shader_text.h"

namespace pass {

std::string withLinesAfterVersion(const std::string& text, const std::string& lines) {
  const std::size_t body = text.find('\n') + 1;
  return text.substr(0, body) + lines + text.substr(body);
}

}  // namespace pass
