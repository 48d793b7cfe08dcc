#include "bench/program_label.h"

#include <cctype>
#include <cstring>

#include "glsl_texts.h"

namespace bench {

namespace {

// Assembled programs carry the common library; their first switch names what they are.
std::string assembledName(const std::string& text) {
  if (text.find("fxMainTarn()") != std::string::npos) return "main";
  const std::size_t at = text.find("#define FX_");
  if (at == std::string::npos) return "assembled";
  std::string name;
  for (std::size_t i = at + std::strlen("#define FX_"); i < text.size() && text[i] != ' ' && text[i] != '\n'; ++i) {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  return name;
}

std::string firstComment(const std::string& text) {
  const std::size_t at = text.find("//");
  if (at == std::string::npos) return "?";
  std::size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(at + 2, std::min<std::size_t>(end - at - 2, 44));
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  return "? " + line;
}

// The first line of the common library: assembly rewrites calls further down, not this.
std::string commonLibraryMark() {
  const std::string text = glsl::shaders_common;
  const std::size_t start = text.find_first_not_of("\n");
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

std::string programLabel(const std::string& fragmentText) {
  if (fragmentText.empty()) return "?";
  static const std::string mark = commonLibraryMark();
  if (fragmentText.find(mark) != std::string::npos) return assembledName(fragmentText);
  const char* best = nullptr;
  std::size_t bestLength = 0;
  for (unsigned i = 0; i < glsl::kAllCount; ++i) {
    const glsl::Entry& e = glsl::kAll[i];
    const std::size_t length = std::strlen(e.text);
    if (length > bestLength && std::strstr(e.text, "void main") && fragmentText.find(e.text) != std::string::npos) {
      best = e.path;
      bestLength = length;
    }
  }
  if (best) return best;
  // A program made of a file's text with definitions put after its #version line: the file
  // and the first name defined.
  for (unsigned i = 0; i < glsl::kAllCount; ++i) {
    const glsl::Entry& e = glsl::kAll[i];
    const char* body = std::strchr(e.text, '\n');
    if (!body || !std::strstr(body, "void main")) continue;
    const std::size_t length = std::strlen(body);
    if (length > bestLength && fragmentText.find(body) != std::string::npos) {
      best = e.path;
      bestLength = length;
    }
  }
  if (!best) return firstComment(fragmentText);
  const std::size_t at = fragmentText.find("#define ");
  if (at == std::string::npos) return best;
  const std::size_t name = at + std::strlen("#define ");
  return std::string(best) + " " + fragmentText.substr(name, fragmentText.find_first_of(" \n", name) - name);
}

}  // namespace bench
