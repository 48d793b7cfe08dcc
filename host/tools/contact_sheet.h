#pragma once
// A labelled grid of renders of the same input with some parameters varied: the first
// varied parameter gives the rows, the second the columns, a third splits each column into
// sub-columns. A single varied parameter's values run along one row, or wrap into rows of
// a given number of cells, each cell labelled above it.
#include <string>
#include <vector>

#include "host/host_gl.h"
#include "host/tools/font.h"

namespace tool {

class ContactSheet {
 public:
  // `axes[i]` are the labels of the values of the i-th varied parameter (1 to 3 axes).
  // `wrap`: with one axis, the cells in a row (0: all of them).
  ContactSheet(const Font& font, const std::string& title, const std::vector<std::vector<std::string>>& axes,
               int cellW, int cellH, int wrap = 0);

  // Every combination of value indices, the last axis varying fastest.
  std::vector<std::vector<int>> combinations() const;
  // Puts a render (premultiplied, cellW x cellH) at the place of a combination.
  void place(const std::vector<int>& combination, const host::Image& cell);

  const host::Image& image() const { return sheet_; }

 private:
  struct Place {
    int row, column, sub;
  };
  Place placeOf(const std::vector<int>& combination) const;
  // Left and top (from the top edge) of a cell in the sheet.
  int cellLeft(int column, int sub) const;
  int cellTop(int row) const;
  bool labelsEachRow() const { return axes_.size() == 1; }
  void drawLabels(const std::string& title);
  // Cuts text to fit `width` pixels, marking the cut with an ellipsis.
  std::string fitted(const std::string& text, int width) const;

  const Font& font_;
  std::vector<std::vector<std::string>> axes_;
  int cellW_, cellH_;
  int rows_ = 1, columns_ = 1, subs_ = 1;
  int textSize_ = 0, line_ = 0, left_ = 0, top_ = 0;
  host::Image sheet_;
};

}  // namespace tool
