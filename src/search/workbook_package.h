// What a workbook package says about itself before its sheets are read: the
// worksheets in order with their names and parts, the shared strings, which
// cell styles show numbers as dates, and the date system. Read once per
// workbook on the searching thread.
#pragma once

#include <string>
#include <vector>

#include "search/workbook_values.h"
#include "search/workbook_zip.h"

namespace zelmo {

struct BookSheet {
  std::string name;  // as the workbook shows it
  std::string part;  // the worksheet's part, as in "xl/worksheets/sheet1.xml"
};

struct BookInfo {
  std::vector<BookSheet> sheets;    // worksheets only, hidden ones too
  std::vector<std::string> shared;  // shared strings, already one line each
  std::vector<NumberShape> styles;  // by cell style index (the s of a cell)
  bool date1904 = false;            // serials count from 1904-01-01
};

// Throws std::runtime_error when the package has no readable workbook part,
// a sheet without its part, or XML that is not well-formed.
BookInfo read_book_info(const BookZip& zip);

// A relationship's target as a part name: relative to the folder of
// `source_part`, or from the package root when it begins with "/".
std::string resolve_target(const std::string& source_part, const std::string& target);

}  // namespace zelmo
