// The reader against workbooks that openpyxl writes, compared cell by cell
// with what openpyxl itself reads back from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "search/workbook.h"
#include "search/workbook_cells.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

constexpr const char* PYTHON = "/usr/bin/python3";

// Writes book1900.xlsx and book1904.xlsx into the folder argv[1] and, for
// each, what openpyxl reads back from it (stored values, not formulas) as
// [sheet, row, col, text] in the reader's one-line form.
constexpr const char* SCRIPT = R"PY(
import datetime, json, os, sys
import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.utils.datetime import CALENDAR_MAC_1904

folder = sys.argv[1]

def fill(wb):
    ws = wb.active
    ws.title = "一覧"
    ws.append(["品名", "数量", "単価", "日付", "済"])
    ws.append(["りんご", 42, 2.5, datetime.datetime(2024, 1, 2, 3, 4, 5), True])
    ws.append(["みかん", -7, 0.1 + 0.2, datetime.datetime(2023, 12, 31, 23, 59, 59, 500000), False])
    ws.append(["二行の\nセル", 0, 1e16, datetime.time(12, 30), None])
    ws.append(["", 10**20, 1e-05, datetime.date(1999, 9, 9), "=SUM(B2:B3)"])
    ws.append(["りんご", 3.0, 123456789012345.6, datetime.datetime(1900, 1, 1), "#N/A"])
    sales = wb.create_sheet("売上")
    sales.cell(row=5, column=28, value="東京本社")
    hidden = wb.create_sheet("隠し")
    hidden.sheet_state = "hidden"
    hidden["B2"] = "見えない値"
    chart_sheet = wb.create_chartsheet("グラフ")
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=4), titles_from_data=True)
    chart_sheet.add_chart(chart)

def text(value):
    if isinstance(value, bool):
        return "True" if value else "False"
    return str(value).replace("\r\n", "\n").replace("\r", "\n").replace("\n", " ")

result = {}
for name, epoch in (("book1900.xlsx", None), ("book1904.xlsx", CALENDAR_MAC_1904)):
    wb = openpyxl.Workbook()
    if epoch is not None:
        wb.epoch = epoch
    fill(wb)
    path = os.path.join(folder, name)
    wb.save(path)
    back = openpyxl.load_workbook(path, read_only=True, data_only=True)
    cells = []
    for ws in back.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                value = getattr(cell, "value", None)
                if value is None or value == "":
                    continue
                cells.append([ws.title, cell.row, cell.column, text(value)])
    result[name] = cells
with open(os.path.join(folder, "expected.json"), "w", encoding="utf-8") as out:
    json.dump(result, out, ensure_ascii=False)
)PY";

using Cell = std::tuple<std::string, std::int64_t, std::int64_t, std::string>;

std::vector<Cell> cells_of(const std::string& bytes) {
  std::vector<Cell> cells;
  for_each_book_cell(bytes, [&](const std::string& sheet, const SheetCell& cell) {
    cells.emplace_back(sheet, cell.row, cell.col, std::string(cell.text));
    return true;
  });
  return cells;
}

TEST(WorkbookOpenpyxl, ReadsWhatOpenpyxlWritesAsOpenpyxlReadsIt) {
  if (std::system((std::string(PYTHON) + " -c 'import openpyxl' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-openpyxl is not installed (/usr/bin/python3 cannot import openpyxl)";
  }
  testing::TempDir dir;
  testing::write_bytes(dir / "make.py", SCRIPT);
  const std::string command =
      std::string(PYTHON) + " '" + (dir / "make.py").string() + "' '" + dir.path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto expected = nlohmann::json::parse(testing::read_bytes(dir / "expected.json"));

  for (const char* name : {"book1900.xlsx", "book1904.xlsx"}) {
    std::vector<Cell> theirs;
    for (const auto& cell : expected.at(name)) {
      theirs.emplace_back(cell[0].get<std::string>(), cell[1].get<std::int64_t>(),
                          cell[2].get<std::int64_t>(), cell[3].get<std::string>());
    }
    const std::vector<Cell> ours = cells_of(testing::read_bytes(dir / name));
    EXPECT_EQ(ours, theirs) << name;

    // A few cells spelled out, so a change on both sides cannot hide. (This
    // openpyxl writes strings inline and floats shortened, 0.1 + 0.2 as 0.3;
    // shared strings are what the package tests build by hand.)
    const std::vector<Cell> some = {
        {"一覧", 2, 4, "2024-01-02 03:04:05"},
        {"一覧", 3, 3, "0.3"},
        {"一覧", 3, 4, "2023-12-31 23:59:59.500000"},
        {"一覧", 4, 1, "二行の セル"},
        {"一覧", 4, 4, "12:30:00"},
        {"一覧", 5, 2, "1e+20"},
        {"一覧", 5, 4, "1999-09-09 00:00:00"},
        {"一覧", 6, 1, "りんご"},
        {"売上", 5, 28, "東京本社"},
        {"隠し", 2, 2, "見えない値"},
    };
    for (const Cell& cell : some) {
      EXPECT_NE(std::find(ours.begin(), ours.end(), cell), ours.end())
          << name << " " << std::get<0>(cell) << " " << std::get<3>(cell);
    }
    for (const Cell& cell : ours) {
      EXPECT_NE(std::get<0>(cell), "グラフ") << name;
      // The formula saved without a value is passed over.
      EXPECT_FALSE(std::get<0>(cell) == "一覧" && std::get<1>(cell) == 5 && std::get<2>(cell) == 5);
    }
  }
}

}  // namespace
}  // namespace zelmo
