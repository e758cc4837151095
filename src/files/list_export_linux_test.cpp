// Exported workbooks read back by openpyxl: values, number formats, bold
// cells, the header fill, the frozen rows, the auto filter, the widths and the
// total row, with local times in a fixed time zone.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/json.h"
#include "files/list_export.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Debian's interpreter: the one on PATH may not see python3-openpyxl.
constexpr const char* PYTHON = "/usr/bin/python3";

// Takes the workbook and the output file as arguments. Cells without a value, bold type or fill
// are skipped, so a coordinate missing from `cells` means an empty, plain cell. Dates become ISO
// text because JSON has no date type.
constexpr const char* READER = R"PY(
import json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
ws = book.worksheets[0]
cells = {}
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=9):
    for c in row:
        if c.value is None and not c.font.b and c.fill.fill_type is None:
            continue
        v = c.value.isoformat() if hasattr(c.value, "isoformat") else c.value
        cells[c.coordinate] = {"v": v, "fmt": c.number_format, "bold": bool(c.font.b),
                               "fill": c.fill.fill_type, "rgb": c.fill.fgColor.rgb}
widths = {k: ws.column_dimensions[k].width for k in "ABCDEFGHI"}
json.dump({"sheets": book.sheetnames, "cells": cells, "freeze": ws.freeze_panes,
           "filter": ws.auto_filter.ref, "widths": widths, "max_row": ws.max_row},
          open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
)PY";

// A missing interpreter gives a non-zero status just as a failed import does, so both lead to a
// skip.
bool have_openpyxl() {
  return std::system((std::string(PYTHON) + " -c 'import openpyxl' 2>/dev/null").c_str()) == 0;
}

// The paths stand in single quotes for the shell, so they may hold spaces but no single quote.
json read_back(const TempDir& dir, const fs::path& book) {
  testing::write_bytes(dir / "read.py", READER);
  const std::string command = std::string(PYTHON) + " '" + (dir / "read.py").string() + "' '" +
                              book.string() + "' '" + (dir / "out.json").string() + "'";
  // Not an ASSERT, because a fatal assertion cannot be used in a function that returns a value.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return json::parse(testing::read_bytes(dir / "out.json"));
}

// Local times in Japan's zone, whatever the machine's, for the test's life.
class JapanTime {
 public:
  // Members are set up before the constructor body runs, so TZ already holds the new zone when
  // tzset reads it.
  JapanTime() { ::tzset(); }
  ~JapanTime() {
    // The body of a destructor runs before its members are destroyed, so the override has to be
    // ended by hand for the following tzset to see the zone without it.
    tz_.reset();
    ::tzset();
  }

 private:
  // POSIX writes the offset with the sign reversed: "JST-9" lies nine hours east of UTC.
  std::optional<testing::ScopedEnv> tz_{std::in_place, "TZ", std::string("JST-9")};
};

class ListExportBook : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running.
  void SetUp() override {
    if (!have_openpyxl()) GTEST_SKIP() << "/usr/bin/python3 cannot import openpyxl";
  }
  TempDir dir;
};

// Six different values, so that a swapped pair of fields would show in B2.
const LocalTime NOW{2026, 1, 2, 3, 4, 5};

TEST_F(ListExportBook, LayoutValuesAndFormats) {
  JapanTime japan;
  ExportRow file;
  file.name = "報告書.xlsx";
  file.mtime = 1767225600.7;  // 2026-01-01 00:00:00.7 UTC
  file.type = "Microsoft Excel ワークシート";
  file.size = 1234567;
  file.size_text = "1.2 MB";
  file.path = "C:\\資料\\報告書.xlsx";
  // Leaves time and size unset, where a file row leaves the two counts unset.
  ExportRow folder;
  folder.name = "写真";
  folder.type = "フォルダー";
  folder.files = 12;
  folder.dirs = 3;
  folder.note = "クラウド";
  folder.path = "C:\\資料\\写真";
  ExportRow unknown_time;
  unknown_time.name = "空.txt";
  // The two zeros differ in meaning: a time of 0 leaves B7 empty, while a size of 0 is a real
  // value and appears in D7.
  unknown_time.mtime = 0;
  unknown_time.size = 0;
  unknown_time.size_text = "0 B";

  const fs::path target = dir / "一覧.xlsx";
  write_list_workbook(target, "C:\\資料", {file, folder, unknown_time}, NOW);
  const json book = read_back(dir, target);
  const json& cells = book["cells"];

  EXPECT_EQ(book["sheets"], json::array({"一覧"}));
  EXPECT_EQ(cells["A1"]["v"], "フォルダ");
  EXPECT_TRUE(cells["A1"]["bold"]);
  EXPECT_EQ(cells["B1"]["v"], "C:\\資料");
  EXPECT_EQ(cells["A2"]["v"], "書き出し日時");
  EXPECT_TRUE(cells["A2"]["bold"]);
  EXPECT_EQ(cells["B2"]["v"], "2026-01-02T03:04:05");
  EXPECT_EQ(cells["B2"]["fmt"], "yyyy/mm/dd hh:mm:ss");
  // The row between the head block and the header stays blank.
  EXPECT_FALSE(cells.contains("A3"));

  const char* headers[] = {"名前",       "更新日時",   "種類", "サイズ（バイト）", "サイズ",
                           "ファイル数", "フォルダ数", "備考", "フルパス"};
  for (int c = 0; c < 9; ++c) {
    // Builds the coordinates "A4" to "I4" from the column index.
    const json& cell = cells[std::string(1, static_cast<char>('A' + c)) + "4"];
    SCOPED_TRACE(headers[c]);
    EXPECT_EQ(cell["v"], headers[c]);
    EXPECT_TRUE(cell["bold"]);
    EXPECT_EQ(cell["fill"], "solid");
    // The colour is read back as ARGB, so an opaque FF stands before the fill's D9E7EC.
    EXPECT_EQ(cell["rgb"], "FFD9E7EC");
  }

  EXPECT_EQ(cells["A5"]["v"], "報告書.xlsx");
  // 00:00:00.7 UTC loses its fraction and gains nine hours in Japan's zone.
  EXPECT_EQ(cells["B5"]["v"], "2026-01-01T09:00:00");
  EXPECT_EQ(cells["B5"]["fmt"], "yyyy/mm/dd hh:mm");
  EXPECT_EQ(cells["C5"]["v"], "Microsoft Excel ワークシート");
  EXPECT_EQ(cells["D5"]["v"], 1234567);
  EXPECT_EQ(cells["D5"]["fmt"], "#,##0");
  // The item sizes share their number format with the total, but only the total is bold.
  EXPECT_FALSE(cells["D5"]["bold"]);
  EXPECT_EQ(cells["E5"]["v"], "1.2 MB");
  EXPECT_FALSE(cells.contains("F5"));
  EXPECT_FALSE(cells.contains("G5"));
  EXPECT_EQ(cells["I5"]["v"], "C:\\資料\\報告書.xlsx");

  EXPECT_EQ(cells["A6"]["v"], "写真");
  EXPECT_FALSE(cells.contains("B6"));  // no time sent
  EXPECT_FALSE(cells.contains("D6"));  // a folder's size unknown
  EXPECT_EQ(cells["F6"]["v"], 12);
  EXPECT_EQ(cells["G6"]["v"], 3);
  EXPECT_EQ(cells["H6"]["v"], "クラウド");

  EXPECT_FALSE(cells.contains("B7"));  // time 0: unknown
  EXPECT_EQ(cells["D7"]["v"], 0);
  EXPECT_EQ(cells["E7"]["v"], "0 B");

  EXPECT_EQ(cells["C8"]["v"], "合計");
  EXPECT_TRUE(cells["C8"]["bold"]);
  // 1234567 plus the folder's unknown size, which is passed over, plus 0.
  EXPECT_EQ(cells["D8"]["v"], 1234567);
  EXPECT_TRUE(cells["D8"]["bold"]);
  EXPECT_EQ(cells["D8"]["fmt"], "#,##0");
  EXPECT_EQ(book["max_row"], 8);

  // Names the top left cell of the part that scrolls, so rows 1 to 4 stay in view.
  EXPECT_EQ(book["freeze"], "A5");
  // Ends at the last item in row 7 and leaves out the total in row 8.
  EXPECT_EQ(book["filter"], "A4:I7");
  // The library stores a width with Excel's cell padding added; Excel shows
  // the whole characters.
  const json expected_widths = {{"A", 40}, {"B", 17}, {"C", 14}, {"D", 18}, {"E", 10},
                                {"F", 10}, {"G", 10}, {"H", 18}, {"I", 70}};
  for (const auto& [col, width] : expected_widths.items()) {
    SCOPED_TRACE(col);
    const double stored = book["widths"][col].get<double>();
    // The padding is less than one character, so a width of 40 must be stored as at least 40 and
    // below 41.
    EXPECT_GE(stored, width.get<double>());
    EXPECT_LT(stored, width.get<double>() + 1);
  }
}

// With no items the row counter stays just below the header, so the total lands in row 5 and the
// filter covers the header row alone.
TEST_F(ListExportBook, NoRowsGiveHeaderTotalAndFilterOnRowFour) {
  const fs::path target = dir / "empty.xlsx";
  write_list_workbook(target, "/", {}, NOW);
  const json book = read_back(dir, target);
  const json& cells = book["cells"];
  EXPECT_EQ(cells["A4"]["v"], "名前");
  EXPECT_EQ(cells["C5"]["v"], "合計");
  // An empty sum is written as 0, not left out like an unknown size.
  EXPECT_EQ(cells["D5"]["v"], 0);
  EXPECT_EQ(book["max_row"], 5);
  EXPECT_EQ(book["filter"], "A4:I4");
  EXPECT_EQ(book["freeze"], "A5");
}

}  // namespace
}  // namespace zelmo
