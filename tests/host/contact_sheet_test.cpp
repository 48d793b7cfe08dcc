// Where a contact sheet puts its cells: with one varied parameter in a single row or wrapped
// into rows, each cell whole and in reading order, with its label above it and nothing over it;
// and the part of a render that a cropped cell shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/tools/command_line.h"
#include "host/tools/contact_sheet.h"
#include "host/tools/letterbox.h"

namespace {

constexpr int kCellW = 48, kCellH = 20;

const tool::Font& font() {
  std::string error;
  const tool::Font* f = tool::Font::labels(&error);
  if (!f) throw std::runtime_error(error);
  return *f;
}

// A cell of one colour that no label or paper has: blue rising with the cell's number.
float blueOf(int i) { return 0.1f * static_cast<float>(i + 1); }

host::Image cell(int i) { return host::Image::filled(kCellW, kCellH, 0.0f, 1.0f, blueOf(i), 1.0f); }

bool isCell(const float* p, int i) { return p[0] == 0.0f && p[1] == 1.0f && std::abs(p[2] - blueOf(i)) < 0.02f; }

struct Found {
  int left = -1, top = -1, pixels = 0;  // top-left corner from the sheet's top-left, pixel count
};

Found find(const host::Image& sheet, int i) {
  Found f;
  for (int y = sheet.height - 1; y >= 0; --y)
    for (int x = 0; x < sheet.width; ++x) {
      if (!isCell(sheet.at(x, y), i)) continue;
      if (f.pixels++ == 0) f.left = x, f.top = sheet.height - 1 - y;
    }
  return f;
}

bool inkIn(const host::Image& sheet, int left, int top, int width, int height) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      const float* p = sheet.at(x, sheet.height - 1 - y);
      if (p[0] > 0.5f && p[1] > 0.5f) return true;  // light label ink on dark paper
    }
  return false;
}

std::vector<Found> layOut(int values, int wrap, host::Image& out) {
  std::vector<std::string> labels;
  for (int i = 0; i < values; ++i) labels.push_back("Material=" + std::to_string(i));
  tool::ContactSheet sheet(font(), "title", {labels}, kCellW, kCellH, wrap);
  for (const std::vector<int>& c : sheet.combinations()) sheet.place(c, cell(c[0]));
  out = sheet.image();
  std::vector<Found> found;
  for (int i = 0; i < values; ++i) found.push_back(find(out, i));
  return found;
}

TEST(ContactSheet, OneVariedParameterWrapsIntoRowsInReadingOrderWithEachLabelAboveItsCell) {
  struct Case {
    int values, wrap, columns;
  };
  for (const Case c : {Case{5, 2, 2}, Case{5, 3, 3}, Case{5, 0, 5}, Case{3, 8, 3}}) {
    SCOPED_TRACE("values " + std::to_string(c.values) + ", wrap " + std::to_string(c.wrap));
    host::Image sheet;
    const std::vector<Found> found = layOut(c.values, c.wrap, sheet);
    for (int i = 0; i < c.values; ++i) {
      const Found& f = found[static_cast<std::size_t>(i)];
      ASSERT_EQ(f.pixels, kCellW * kCellH) << "cell " << i << " is not whole";
      const Found& first = found[static_cast<std::size_t>(i % c.columns)];    // first row, same column
      const Found& rowStart = found[static_cast<std::size_t>(i - i % c.columns)];
      EXPECT_EQ(f.left, first.left) << "cell " << i;
      EXPECT_EQ(f.top, rowStart.top) << "cell " << i;
      if (i % c.columns > 0) {
        EXPECT_GE(f.left, found[static_cast<std::size_t>(i - 1)].left + kCellW);
      }
      if (i >= c.columns) {
        EXPECT_GT(f.top, found[static_cast<std::size_t>(i - c.columns)].top + kCellH);
      }
      EXPECT_TRUE(inkIn(sheet, f.left, std::max(0, f.top - 18), kCellW, 18)) << "no label above cell " << i;
    }
  }
}

TEST(ContactSheet, ACropIsCountedFromTheRendersTopLeftCorner) {
  // Each pixel holds its own column and row from the top: (x / 10, y / 10).
  host::Image render = host::Image::filled(8, 6, 0, 0, 0, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      render.at(x, y)[0] = static_cast<float>(x) / 10.0f;
      render.at(x, y)[1] = static_cast<float>(5 - y) / 10.0f;
    }
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_TRUE(tool::parseRegion("3x2+4+1", w, h, x, y));
  const host::Image cut = tool::cropped(render, {x, y, w, h});
  ASSERT_EQ(cut.width, 3);
  ASSERT_EQ(cut.height, 2);
  EXPECT_FLOAT_EQ(cut.at(0, 1)[0], 0.4f);  // top-left of the cut: column 4, row 1 from the top
  EXPECT_FLOAT_EQ(cut.at(0, 1)[1], 0.1f);
  EXPECT_FLOAT_EQ(cut.at(2, 0)[0], 0.6f);  // bottom-right: column 6, row 2
  EXPECT_FLOAT_EQ(cut.at(2, 0)[1], 0.2f);
  // A region reaching past the render is cut to it.
  EXPECT_EQ(tool::cropped(render, {6, 5, 4, 4}).width, 2);
  EXPECT_EQ(tool::cropped(render, {6, 5, 4, 4}).height, 1);
  for (const char* bad : {"3x2", "3x2+4", "3x2+-1+0", "0x2+1+1", "3x2+a+1", "3x2+1+1+1"}) {
    EXPECT_FALSE(tool::parseRegion(bad, w, h, x, y)) << bad;
  }
}

}  // namespace
