// Every non-empty cell of every worksheet of a workbook, as text, in the
// order sheet, row, column: the reading under grep_book, without the
// matching. Runs on the searching thread; no shared state.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "search/workbook_sheet.h"

namespace zelmo {

// Answers false to stop reading.
using BookCellVisit = std::function<bool(const std::string& sheet, const SheetCell& cell)>;

// `bytes` is the whole workbook file. Throws std::runtime_error with the
// reader's description when the package cannot be read.
void for_each_book_cell(std::string_view bytes, const BookCellVisit& visit);

}  // namespace zelmo
