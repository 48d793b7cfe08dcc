#include "host/tools/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "host/tools/file_text.h"

namespace tool {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Number of continuation bytes after a lead byte, or -1 for a byte that cannot lead.
int continuationCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

}  // namespace

std::vector<char32_t> decodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int more = continuationCount(lead);
    if (more < 0 || i + static_cast<std::size_t>(more) >= text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
    bool ok = true;
    for (int k = 1; k <= more && ok; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < least[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(more) + 1;
  }
  return out;
}

const char* labelFontPath() { return TARNFX_LABEL_FONT; }

Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::load(const std::string& path, std::string* error) {
  std::string bytes;
  std::unique_ptr<Font> font(new Font());
  if (readFile(path, bytes)) font->data_.assign(bytes.begin(), bytes.end());
  const int offset = font->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(font->info_.get(), font->data_.data(), offset)) {
    if (error) *error = "cannot read the font " + path;
    return nullptr;
  }
  int lineGap = 0;
  stbtt_GetFontVMetrics(font->info_.get(), &font->ascent_, &font->descent_, &lineGap);
  return font;
}

const Font* Font::labels(std::string* error) {
  static std::once_flag once;
  static std::unique_ptr<Font> font;
  static std::string why;
  std::call_once(once, [] { font = load(labelFontPath(), &why); });
  if (!font && error) *error = why;
  return font.get();
}

float Font::scaleFor(int pixelHeight) const {
  return stbtt_ScaleForPixelHeight(info_.get(), static_cast<float>(std::max(pixelHeight, 1)));
}

std::vector<Font::Glyph> Font::layout(const std::string& text, float scale) const {
  std::vector<Glyph> glyphs;
  for (char32_t cp : decodeUtf8(text)) {
    Glyph g{stbtt_FindGlyphIndex(info_.get(), static_cast<int>(cp)), 0.0f};
    if (!glyphs.empty()) {
      glyphs.back().advance += scale * static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), glyphs.back().index, g.index));
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), g.index, &advance, &bearing);
    g.advance = scale * static_cast<float>(advance);
    glyphs.push_back(g);
  }
  return glyphs;
}

int Font::textWidth(const std::string& text, int pixelHeight) const {
  float width = 0;
  for (const Glyph& g : layout(text, scaleFor(pixelHeight))) width += g.advance;
  return static_cast<int>(std::ceil(width));
}

int Font::lineHeight(int pixelHeight) const {
  return static_cast<int>(std::ceil(scaleFor(pixelHeight) * static_cast<float>(ascent_ - descent_)));
}

void Font::drawText(host::Image& image, int left, int top, const std::string& text, int pixelHeight,
                    const float rgba[4]) const {
  const float scale = scaleFor(pixelHeight);
  const int baseline = top + static_cast<int>(std::lround(scale * static_cast<float>(ascent_)));
  float pen = static_cast<float>(left);
  std::vector<unsigned char> coverage;
  for (const Glyph& g : layout(text, scale)) {
    const float whole = std::floor(pen);
    const float shift = pen - whole;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(info_.get(), g.index, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
      coverage.assign(static_cast<std::size_t>(w) * h, 0);
      stbtt_MakeGlyphBitmapSubpixel(info_.get(), coverage.data(), w, h, w, scale, scale, shift, 0.0f, g.index);
      for (int gy = 0; gy < h; ++gy) {
        const int yFromTop = baseline + y0 + gy;
        const int y = image.height - 1 - yFromTop;  // the image's rows run bottom-up
        if (y < 0 || y >= image.height) continue;
        for (int gx = 0; gx < w; ++gx) {
          const int x = static_cast<int>(whole) + x0 + gx;
          const float c = coverage[static_cast<std::size_t>(gy) * w + gx] / 255.0f;
          if (x < 0 || x >= image.width || c <= 0.0f) continue;
          float* p = image.at(x, y);
          const float keep = 1.0f - rgba[3] * c;
          for (int ch = 0; ch < 4; ++ch) p[ch] = rgba[ch] * c + p[ch] * keep;
        }
      }
    }
    pen += g.advance;
  }
}

}  // namespace tool
