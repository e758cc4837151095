// The package, then its worksheets one after another.
#include "search/workbook_cells.h"

#include "search/workbook_package.h"
#include "search/workbook_zip.h"

namespace zelmo {

void for_each_book_cell(std::string_view bytes, const BookCellVisit& visit) {
  const BookZip zip(bytes);
  const BookInfo info = read_book_info(zip);
  for (const BookSheet& sheet : info.sheets) {
    // The lambda adds the sheet's name, which read_sheet is not given, to each cell. Once
    // read_sheet answers false, the sheets after this one are not read.
    const bool go_on = read_sheet(zip, sheet.part, info,
                                  [&](const SheetCell& cell) { return visit(sheet.name, cell); });
    if (!go_on) return;
  }
}

}  // namespace zelmo
