#pragma once
// Labels in a real typeface: DejaVu Sans, rasterised with stb_truetype into the host's images.
#include <memory>
#include <string>
#include <vector>

#include "host/host_gl.h"

struct stbtt_fontinfo;

namespace tool {

class Font {
 public:
  // Reads a TrueType file; null with *error set when it cannot be read or is no font.
  static std::unique_ptr<Font> load(const std::string& path, std::string* error);
  // DejaVu Sans as installed with the system's fonts, loaded on the first call.
  static const Font* labels(std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Width in pixels of UTF-8 `text` at a pixel height (ascender to descender).
  int textWidth(const std::string& text, int pixelHeight) const;
  // Height of one line of text at that size.
  int lineHeight(int pixelHeight) const;
  // Draws `text` with the top of its line at `top` and its pen starting at `left`, both
  // measured from the image's top-left corner; `rgba` is premultiplied and covers each
  // pixel by the glyph's coverage. Whatever falls outside the image is cut.
  void drawText(host::Image& image, int left, int top, const std::string& text, int pixelHeight,
                const float rgba[4]) const;

 private:
  Font();
  struct Glyph {
    int index;
    float advance;  // pen advance after this glyph, kerning with the next one included
  };
  std::vector<Glyph> layout(const std::string& text, float scale) const;
  float scaleFor(int pixelHeight) const;

  std::vector<unsigned char> data_;
  std::unique_ptr<stbtt_fontinfo> info_;
  int ascent_ = 0, descent_ = 0;
};

// The file of DejaVu Sans, the labels' typeface.
const char* labelFontPath();

// The code points of UTF-8 text; a malformed sequence reads as U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);

}  // namespace tool
