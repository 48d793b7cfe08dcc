#include "host/tools/contact_sheet.h"

#include <algorithm>

#include "host/tools/letterbox.h"

namespace tool {

namespace {

constexpr int kPad = 4;        // around text
constexpr int kGap = 2;        // between sub-columns and rows
constexpr int kGroupGap = 10;  // between columns that hold sub-columns
constexpr float kPaper[4] = {0.11f, 0.11f, 0.12f, 1.0f};
constexpr float kInk[4] = {0.92f, 0.92f, 0.90f, 1.0f};
constexpr float kTitleInk[4] = {1.0f, 0.82f, 0.45f, 1.0f};
constexpr int kSmallText = 13;  // pixel heights of the labels on narrow and on wide sheets
constexpr int kLargeText = 22;
constexpr char kEllipsis[] = "\u2026";

// Drops the last character of UTF-8 text, with all its bytes.
void popCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

}  // namespace

std::string ContactSheet::fitted(const std::string& text, int width) const {
  if (font_.textWidth(text, textSize_) <= width) return text;
  std::string t = text;
  while (!t.empty() && font_.textWidth(t + kEllipsis, textSize_) > width) popCharacter(t);
  return t.empty() ? t : t + kEllipsis;
}

ContactSheet::ContactSheet(const Font& font, const std::string& title,
                           const std::vector<std::vector<std::string>>& axes, int cellW, int cellH, int wrap)
    : font_(font), axes_(axes), cellW_(cellW), cellH_(cellH) {
  const std::size_t k = axes_.size();
  if (k == 1) {
    const int cells = static_cast<int>(axes_[0].size());
    columns_ = wrap > 0 ? std::min(wrap, cells) : cells;
    rows_ = (cells + columns_ - 1) / columns_;
  } else if (k >= 2) {
    rows_ = static_cast<int>(axes_[0].size());
    columns_ = static_cast<int>(axes_[1].size());
    if (k >= 3) subs_ = static_cast<int>(axes_[2].size());
  }
  textSize_ = cellW_ * subs_ >= 480 ? kLargeText : kSmallText;
  line_ = font_.lineHeight(textSize_) + 2 * kPad;
  if (k >= 2) {
    int widest = 0;
    for (const std::string& label : axes_[0]) widest = std::max(widest, font_.textWidth(label, textSize_));
    left_ = widest + 3 * kPad;
  }
  const int headerLines = 1 /*title*/ + 1 /*columns, or the first row's labels*/ + (k >= 3 ? 1 : 0);
  top_ = headerLines * line_;
  const int width = cellLeft(columns_ - 1, subs_ - 1) + cellW_ + kPad;
  const int height = cellTop(rows_ - 1) + cellH_ + kPad;
  sheet_ = host::Image::filled(std::max(width, font_.textWidth(title, textSize_) + 2 * kPad), height, kPaper[0], kPaper[1],
                               kPaper[2], kPaper[3]);
  drawLabels(title);
}

int ContactSheet::cellLeft(int column, int sub) const {
  const int groupW = subs_ * cellW_ + (subs_ - 1) * kGap;
  const int groupGap = subs_ > 1 ? kGroupGap : kGap;
  return std::max(left_, kPad) + column * (groupW + groupGap) + sub * (cellW_ + kGap);
}

int ContactSheet::cellTop(int row) const { return top_ + row * (cellH_ + kGap + (labelsEachRow() ? line_ : 0)); }

std::vector<std::vector<int>> ContactSheet::combinations() const {
  std::vector<std::vector<int>> all(1);
  for (const auto& axis : axes_) {
    std::vector<std::vector<int>> next;
    for (const auto& prefix : all) {
      for (int i = 0; i < static_cast<int>(axis.size()); ++i) {
        next.push_back(prefix);
        next.back().push_back(i);
      }
    }
    all = std::move(next);
  }
  return all;
}

ContactSheet::Place ContactSheet::placeOf(const std::vector<int>& c) const {
  switch (c.size()) {
    case 1:
      return {c[0] / columns_, c[0] % columns_, 0};
    case 2:
      return {c[0], c[1], 0};
    default:
      return {c[0], c[1], c[2]};
  }
}

void ContactSheet::place(const std::vector<int>& combination, const host::Image& cell) {
  const Place p = placeOf(combination);
  const int left = cellLeft(p.column, p.sub);
  const int top = cellTop(p.row);
  // The sheet's rows run bottom-up like every image here.
  drawOver(sheet_, cell, left, sheet_.height - top - cell.height);
}

void ContactSheet::drawLabels(const std::string& title) {
  font_.drawText(sheet_, kPad, kPad, fitted(title, sheet_.width - 2 * kPad), textSize_, kTitleInk);
  const std::size_t k = axes_.size();
  const int groupW = subs_ * cellW_ + (subs_ - 1) * kGap;
  auto drawAbove = [&](const std::string& label, int column, int top) {
    const std::string text = fitted(label, groupW);
    const int x = cellLeft(column, 0) + (groupW - font_.textWidth(text, textSize_)) / 2;
    font_.drawText(sheet_, x, top, text, textSize_, kInk);
  };
  if (labelsEachRow()) {
    for (std::size_t i = 0; i < axes_[0].size(); ++i) {
      const Place p = placeOf({static_cast<int>(i)});
      drawAbove(axes_[0][i], p.column, cellTop(p.row) - line_ + kPad);
    }
    return;
  }
  for (int c = 0; c < columns_; ++c) {
    drawAbove(axes_[1][static_cast<std::size_t>(c)], c, line_ + kPad);
    for (int s = 0; k >= 3 && s < subs_; ++s) {
      const std::string sub = fitted(axes_[2][static_cast<std::size_t>(s)], cellW_);
      const int sx = cellLeft(c, s) + (cellW_ - font_.textWidth(sub, textSize_)) / 2;
      font_.drawText(sheet_, sx, 2 * line_ + kPad, sub, textSize_, kInk);
    }
  }
  for (int r = 0; k >= 2 && r < rows_; ++r) {
    const std::string& text = axes_[0][static_cast<std::size_t>(r)];
    font_.drawText(sheet_, kPad, cellTop(r) + (cellH_ - font_.lineHeight(textSize_)) / 2, text, textSize_, kInk);
  }
}

}  // namespace tool
