// Labels in DejaVu Sans: ink where the measures say, nothing outside the image, and UTF-8
// decoded as the standard says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tools/font.h"

namespace {

constexpr float kInk[4] = {1.0f, 1.0f, 1.0f, 1.0f};

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // ink extent, from the top-left
};

Box inkOf(const host::Image& img) {
  Box b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y)[3] <= 0.0f) continue;
      const int fromTop = img.height - 1 - y;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, fromTop);
      b.bottom = std::max(b.bottom, fromTop);
    }
  return b;
}

const tool::Font& font() {
  std::string error;
  const tool::Font* f = tool::Font::labels(&error);
  if (!f) throw std::runtime_error(error);
  return *f;
}

TEST(Font, TextIsDrawnInsideTheBoxItsMeasuresGive) {
  for (const std::string text : {"Mode=White", "Volume 3D=0.5", "g|jy", "\u00c9t\u00e9 \u2026"}) {
    for (int size : {11, 22}) {
      host::Image img = host::Image::filled(400, 80, 0, 0, 0, 0);
      const int left = 20, top = 10;
      font().drawText(img, left, top, text, size, kInk);
      const Box ink = inkOf(img);
      ASSERT_GE(ink.right, 0) << text << " left no ink";
      EXPECT_GE(ink.left, left - 1) << text;
      EXPECT_LE(ink.right, left + font().textWidth(text, size)) << text;
      EXPECT_GE(ink.top, top) << text;
      EXPECT_LE(ink.bottom, top + font().lineHeight(size)) << text;
    }
  }
}

TEST(Font, LongerAndLargerTextMeasuresWider) {
  EXPECT_EQ(font().textWidth("", 14), 0);
  EXPECT_LT(font().textWidth("Cell", 14), font().textWidth("Cell=60", 14));
  EXPECT_LT(font().textWidth("Cell", 14), font().textWidth("Cell", 28));
  EXPECT_LT(font().lineHeight(14), font().lineHeight(28));
}

TEST(Font, TextOverTheEdgesIsCut) {
  host::Image img = host::Image::filled(30, 12, 0, 0, 0, 0);
  for (const auto& [left, top] : {std::pair{-20, -8}, std::pair{25, 6}, std::pair{-500, 500}}) {
    font().drawText(img, left, top, "Overlay White", 16, kInk);
  }
  EXPECT_GE(inkOf(img).right, 0);  // the parts inside were drawn
}

TEST(Font, DecodesUtf8AndReplacesWhatIsNotACharacter) {
  const struct {
    std::string text;
    std::vector<char32_t> code;
  } cases[] = {
      {"Ab", {U'A', U'b'}},
      {"\xc3\xa9\xe2\x80\xa6\xf0\x9f\x8e\xb5", {0xE9, 0x2026, 0x1F3B5}},
      {"a\xe2\x80", {U'a', 0xFFFD, 0xFFFD}},         // cut short
      {"\xc0\xaf", {0xFFFD, 0xFFFD}},                // overlong '/'
      {"\xed\xa0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},    // a surrogate
      {"\xe2\x28\xa1", {0xFFFD, U'(', 0xFFFD}},      // a bad continuation
  };
  for (const auto& c : cases) EXPECT_EQ(tool::decodeUtf8(c.text), c.code) << c.text;
}

}  // namespace
