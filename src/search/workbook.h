// Searches the stored cell values of an Excel workbook (.xlsx, .xlsm): a
// streaming reader over the zip package and its sheet XML that never builds a
// tree of a sheet and never calculates a formula. Runs on the searching
// thread; no shared state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "search/pattern.h"

namespace zelmo {

// One matching cell.
struct BookMatch {
  std::string sheet;  // the sheet's name
  std::int64_t row;   // from 1
  std::int64_t col;   // from 1
  std::string text;   // the cell text, one line
  GrepCols cols;      // the matches in `text`, UTF-16 offsets
};

// Answers false to stop reading (the hit limit).
using BookHit = std::function<bool(BookMatch match)>;

// Every matching cell of every worksheet (hidden ones too, chart sheets
// never), in the order sheet, row, column, handed to `on_match`. `bytes` is
// the whole workbook file. Throws std::runtime_error with the reader's
// description when the package cannot be read.
void grep_book(std::string_view bytes, const GrepPattern& pattern, const BookHit& on_match);

// Column letters in bijective base 26: 1 → A, 27 → AA, 703 → AAA; "" for 0
// or less.
std::string col_letter(std::int64_t col);

}  // namespace zelmo
