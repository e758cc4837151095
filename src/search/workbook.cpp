// grep_book: the cells of the workbook reader matched with the pattern. A
// shared string is matched once, however many cells show it.
#include "search/workbook.h"

#include <optional>
#include <vector>

#include "search/workbook_cells.h"

namespace zelmo {

void grep_book(std::string_view bytes, const GrepPattern& pattern, const BookHit& on_match) {
  std::vector<std::optional<GrepCols>> shared_cols;
  for_each_book_cell(bytes, [&](const std::string& sheet, const SheetCell& cell) {
    GrepCols cols;
    if (cell.shared >= 0) {
      const auto index = static_cast<std::size_t>(cell.shared);
      if (index >= shared_cols.size()) shared_cols.resize(index + 1);
      if (!shared_cols[index]) shared_cols[index] = pattern.match_line(cell.text);
      cols = *shared_cols[index];
    } else {
      cols = pattern.match_line(cell.text);
    }
    if (cols.empty()) return true;
    return on_match(BookMatch{sheet, cell.row, cell.col, std::string(cell.text), std::move(cols)});
  });
}

}  // namespace zelmo
