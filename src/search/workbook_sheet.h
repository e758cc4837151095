// The streaming reader of one worksheet part: cell by cell, in the order of
// the file (row, then column), each stored value turned into its one-line
// text. Never holds more of the sheet than one chunk and one cell. Runs on
// the searching thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "search/workbook_package.h"
#include "search/workbook_zip.h"

namespace zelmo {

struct SheetCell {
  std::int64_t row = 0;   // from 1
  std::int64_t col = 0;   // from 1
  std::string_view text;  // one line, never empty
  // The index of the shared string the text is, or -1: lets a caller match
  // each shared string once however many cells show it.
  std::int64_t shared = -1;
};

// Answers false to stop reading.
using SheetVisit = std::function<bool(const SheetCell& cell)>;

// Hands every cell with a value that is not empty to `visit`. Returns false
// when `visit` stopped the reading. Throws std::runtime_error for damaged
// data (unreadable part, malformed XML, a shared string that does not
// exist).
bool read_sheet(const BookZip& zip, const std::string& part, const BookInfo& info,
                const SheetVisit& visit);

// The column and row of a reference such as "AB5"; zero for a part that is
// not there.
void parse_cell_ref(std::string_view ref, std::int64_t& col, std::int64_t& row);

}  // namespace zelmo
