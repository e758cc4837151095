// Workbook reading speed: a large workbook written once with libxlsxwriter
// (shared strings, numbers, dates, booleans over ten columns), searched for a
// word that a few cells hold, by this program's workbook reader and by
// openpyxl (read-only, stored values, matched with Python's re) as the peer.
// Throughput is in MB of worksheet XML (uncompressed) per second; both rates
// and their ratio are printed. Run by hand: bench_workbook [--rows N].
// Single-threaded.

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "search/pattern.h"
#include "search/workbook.h"
#include "search/workbook_package.h"
#include "search/workbook_zip.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Applies to this program's reader only, whose fastest run is kept; the peer is timed once, in its
// own process.
constexpr int RUNS = 3;
// Sizes the header array and the printed summary; the cells of a row are written one by one in
// make_book, so a change here needs a matching change there.
constexpr int COLUMNS = 10;
// Five cells of the workbook hold the word searched for.
constexpr int HITS = 5;
// Goes into a shell command inside single quotes, so it must not contain one.
constexpr const char* NEEDLE = "検索語ZELMO";

// The first failing write stops all later ones, because each write and both loops check `err`.
// Returns false after printing the library's message.
bool make_book(const fs::path& path, int rows) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "データ");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
  lxw_format* day = workbook_add_format(book);
  format_set_num_format_index(day, 14);
  const char* headers[COLUMNS] = {"品名", "番号", "単価", "登録日時", "備考",
                                  "済",   "比率", "区分", "数量",     "期日"};
  lxw_error err = LXW_NO_ERROR;
  for (int c = 0; c < COLUMNS && err == LXW_NO_ERROR; ++c) {
    err = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c], nullptr);
  }
  // With 200000 rows this is 40000, so rows 40000, 80000 and so on to 200000 hold the word. Below
  // five rows the division gives 0, and the lower bound of 1 keeps `r % hit_every` valid.
  const int hit_every = std::max(1, rows / HITS);
  char text[96];
  for (int r = 1; r <= rows && err == LXW_NO_ERROR; ++r) {
    const auto row = static_cast<lxw_row_t>(r);
    // Repeats after 1000 rows, while the remark in column 4 carries the row number and differs in
    // every row, so the shared strings get both repeated and unique texts.
    std::snprintf(text, sizeof text, "商品%03d 東京営業所", r % 1000);
    err = worksheet_write_string(sheet, row, 0, text, nullptr);
    if (err == LXW_NO_ERROR) err = worksheet_write_number(sheet, row, 1, r, nullptr);
    if (err == LXW_NO_ERROR) err = worksheet_write_number(sheet, row, 2, r * 1.25 + 0.1, nullptr);
    // Every field stays in range for any row: months 1 to 12, days up to 28 so that they exist in
    // each month, seconds 0.0 to 59.9.
    lxw_datetime when = {2020 + r % 5, 1 + r % 12, 1 + r % 28, r % 24, r % 60, (r % 600) / 10.0};
    if (err == LXW_NO_ERROR) err = worksheet_write_datetime(sheet, row, 3, &when, date);
    if (r % hit_every == 0) {
      std::snprintf(text, sizeof text, "要確認 %s 第%d行", NEEDLE, r);
    } else {
      std::snprintf(text, sizeof text, "備考 %d 件目の記録", r);
    }
    if (err == LXW_NO_ERROR) err = worksheet_write_string(sheet, row, 4, text, nullptr);
    if (err == LXW_NO_ERROR) err = worksheet_write_boolean(sheet, row, 5, r % 3 == 0, nullptr);
    if (err == LXW_NO_ERROR) err = worksheet_write_number(sheet, row, 6, 1.0 / (r + 1), nullptr);
    if (err == LXW_NO_ERROR) {
      err = worksheet_write_string(sheet, row, 7, r % 2 ? "通常" : "至急", nullptr);
    }
    if (err == LXW_NO_ERROR) err = worksheet_write_number(sheet, row, 8, r % 97, nullptr);
    // A plain serial day number, from 44000 to 44899; only the `day` format makes it a date.
    if (err == LXW_NO_ERROR) err = worksheet_write_number(sheet, row, 9, 44000 + r % 900, day);
  }
  // Closing writes the file and frees the workbook, so it runs after a failed write too. The
  // earlier error is the one reported.
  const lxw_error closed = workbook_close(book);
  if (err != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
    std::fprintf(stderr, "libxlsxwriter: %s\n", lxw_strerror(err != LXW_NO_ERROR ? err : closed));
    return false;
  }
  return true;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that cannot be opened ends the whole program here, so callers need no check of their
  // own.
  if (!in && !in.eof()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return bytes.str();
}

// The peer's script prints "<hits> <seconds>" for loading and searching.
constexpr const char* PEER = R"PY(
import re, sys, time
import openpyxl
start = time.perf_counter()
rx = re.compile(re.escape(sys.argv[2]))
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
hits = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        for value in row:
            if value is not None and rx.search(str(value)):
                hits += 1
wb.close()
print(hits, time.perf_counter() - start)
)PY";

}  // namespace

int main(int argc, char** argv) {
  int rows = 200000;
  // A last argument has no value after it and is never looked at; unknown arguments are skipped
  // without a message.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atoi(argv[i + 1]);
  }
  // The row count is in the name because the book is kept and reused by later runs. After a change
  // to make_book the old file must be deleted, or the old contents are measured.
  const fs::path path =
      fs::temp_directory_path() / ("zelmo_bench_workbook_" + std::to_string(rows) + ".xlsx");
  if (!fs::exists(path)) {
    std::printf("writing %d rows x %d columns to %s ...\n", rows, COLUMNS, path.c_str());
    if (!make_book(path, rows)) return 1;
  }
  const std::string bytes = read_all(path);

  double sheet_mb = 0;
  {
    const zelmo::BookZip zip(bytes);
    for (const auto& sheet : zelmo::read_book_info(zip).sheets) {
      sheet_mb += static_cast<double>(zip.size(sheet.part)) / 1e6;
    }
  }

  // The search as it runs on a workbook: every cell's text through the
  // compiled pattern (caseless literal text, the search's default).
  const zelmo::GrepPattern pattern(NEEDLE, false, false);
  long ours_hits = 0;
  // Larger than any real time, so the first run always replaces it.
  double ours_s = 1e300;
  for (int run = 0; run < RUNS; ++run) {
    long hits = 0;
    const auto t0 = Clock::now();
    // The timed work starts from bytes already in memory, whereas the peer's time includes opening
    // the file from its path but not Python's start or its imports.
    zelmo::grep_book(bytes, pattern, [&](zelmo::BookMatch) {
      ++hits;
      return true;
    });
    ours_s = std::min(ours_s, std::chrono::duration<double>(Clock::now() - t0).count());
    ours_hits = hits;
  }

  const fs::path script = fs::temp_directory_path() / "zelmo_bench_workbook_peer.py";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(script) << PEER;
  const fs::path out = fs::temp_directory_path() / "zelmo_bench_workbook_peer.txt";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + path.string() +
                              "' '" + NEEDLE + "' > '" + out.string() + "'";
  long peer_hits = -1;
  double peer_s = 0;
  // The order matters: the output is read only after the command succeeded, and a time of zero or
  // less is refused because it is divided by below.
  if (std::system(command.c_str()) != 0 ||
      std::sscanf(read_all(out).c_str(), "%ld %lf", &peer_hits, &peer_s) != 2 || peer_s <= 0) {
    std::fprintf(stderr, "the peer failed (needs /usr/bin/python3 with python3-openpyxl)\n");
    return 1;
  }

  std::printf("workbook: %d rows x %d columns, %.1f MB file, %.1f MB of sheet XML\n", rows, COLUMNS,
              static_cast<double>(bytes.size()) / 1e6, sheet_mb);
  std::printf("zelmo    %8.3f s  %8.1f MB/s  hits %ld  (best of %d)\n", ours_s, sheet_mb / ours_s,
              ours_hits, RUNS);
  std::printf("openpyxl %8.3f s  %8.1f MB/s  hits %ld\n", peer_s, sheet_mb / peer_s, peer_hits);
  // Both rates share the same sheet size, so it cancels out: 12 s for the peer against 0.5 s here
  // gives 24.0.
  std::printf("ratio zelmo/openpyxl throughput: %.1f\n", peer_s / ours_s);
  return 0;
}
