#include "host/tools/colour.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tool {

namespace {

bool hexByte(const std::string& s, std::size_t at, float& out) {
  int v = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    v = v * 16 + d;
  }
  out = static_cast<float>(v) / 255.0f;
  return true;
}

Colour premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

}  // namespace

bool parseColour(const std::string& text, Colour& out) {
  std::string t;
  for (char c : text) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (t == "transparent" || t == "none") {
    out = {0, 0, 0, 0};
    return true;
  }
  if (t == "black") return out = {0, 0, 0, 1}, true;
  if (t == "white") return out = {1, 1, 1, 1}, true;
  if (t == "grey" || t == "gray") return out = {0.5f, 0.5f, 0.5f, 1}, true;
  if (!t.empty() && t[0] == '#') {
    if (t.size() != 7 && t.size() != 9) return false;
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i * 2 + 1 < t.size(); ++i) {
      if (!hexByte(t, 1 + i * 2, c[i])) return false;
    }
    out = premultiplied(c[0], c[1], c[2], c[3]);
    return true;
  }
  std::vector<float> parts;
  std::stringstream ss(t);
  std::string item;
  while (std::getline(ss, item, ',')) {
    char* end = nullptr;
    const float v = std::strtof(item.c_str(), &end);
    if (item.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1) return false;
    parts.push_back(v);
  }
  if (parts.size() != 3 && parts.size() != 4) return false;
  out = premultiplied(parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : 1.0f);
  return true;
}

}  // namespace tool
