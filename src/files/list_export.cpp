/*
 * Proposes a file name for an exported list and writes the list as an xlsx workbook through
 * libxlsxwriter. write_list_workbook opens a book on a scratch path, and SheetWriter fills in the
 * head, the items, the total and the layout. Closing the book is what writes the scratch file, so
 * its bytes are read back only after that and then put under the target in one step. Failures of
 * the library and of file access reach the caller as ExportError.
 */
#include "files/list_export.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

#include "common/file_io.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t HEADER_FILL = 0xD9E7EC;
// The library counts rows and columns from 0. Items start at HEADER_ROW + 1, and the frozen rows
// and the filter hang on the same constant.
constexpr lxw_row_t HEADER_ROW = 3;  // row 4
constexpr lxw_col_t LAST_COL = 8;    // column I
// HEADERS and WIDTHS are indexed by column up to LAST_COL, so a new column needs an entry in both,
// a higher LAST_COL and a cell in SheetWriter::item.
constexpr const char* HEADERS[] = {"名前",       "更新日時",   "種類", "サイズ（バイト）", "サイズ",
                                   "ファイル数", "フォルダ数", "備考", "フルパス"};
constexpr double WIDTHS[] = {40, 17, 14, 18, 10, 10, 10, 18, 70};

bool forbidden_in_name(char c) {
  return c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' ||
         c == '|' || c == '"';
}

// Dropping single bytes cannot split a UTF-8 character, because the bytes of a multi-byte
// character are 0x80 or above and the forbidden ones are ASCII.
std::string without_forbidden(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!forbidden_in_name(c)) out += c;
  return out;
}

// Every call of the workbook library is checked; the first failure ends the
// export with the library's own description.
void check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw ExportError("workbook_error", lxw_strerror(error));
}

lxw_datetime as_datetime(const LocalTime& t) {
  return lxw_datetime{t.year, t.month, t.day, t.hour, t.minute, static_cast<double>(t.second)};
}

// The workbook library's scratch file: in the system's temporary folder, so a
// failure there never touches the user's folder, under a name nobody else
// can have picked.
fs::path scratch_file() {
  std::random_device random;
  char name[64];
  std::snprintf(name, sizeof name, "zelmo-export-%08x%08x.xlsx", random(), random());
  return fs::temp_directory_path() / name;
}

// Removes the scratch file on every way out.
struct ScratchFile {
  fs::path path;
  ~ScratchFile() {
    // The error_code overload keeps the destructor from throwing, and a file that was never
    // created is no error to it.
    std::error_code ec;
    fs::remove(path, ec);
  }
};

// The workbook object until it is closed; one abandoned half-built is freed
// without writing anything.
struct Workbook {
  // Null once the book has been handed to workbook_close.
  lxw_workbook* book;
  ~Workbook() {
    if (book) lxw_workbook_free(book);
  }
};

class SheetWriter {
 public:
  // The formats belong to the workbook and are freed with it, so a SheetWriter must not be used
  // after its book is closed.
  SheetWriter(lxw_workbook* book, lxw_worksheet* sheet) : sheet_(sheet) {
    bold_ = workbook_add_format(book);
    header_ = workbook_add_format(book);
    stamp_ = workbook_add_format(book);
    when_ = workbook_add_format(book);
    bytes_ = workbook_add_format(book);
    total_ = workbook_add_format(book);
    if (!bold_ || !header_ || !stamp_ || !when_ || !bytes_ || !total_)
      check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_bold(bold_);
    format_set_bold(header_);
    format_set_pattern(header_, LXW_PATTERN_SOLID);
    format_set_bg_color(header_, HEADER_FILL);
    format_set_num_format(stamp_, "yyyy/mm/dd hh:mm:ss");
    format_set_num_format(when_, "yyyy/mm/dd hh:mm");
    format_set_num_format(bytes_, "#,##0");
    format_set_num_format(total_, "#,##0");
    format_set_bold(total_);
  }

  // An empty string without a format writes no cell. A text beyond Excel's limit of 32,767
  // characters comes back as an error and ends the export.
  void text(lxw_row_t row, lxw_col_t col, const std::string& s, lxw_format* format = nullptr) {
    check(worksheet_write_string(sheet_, row, col, s.c_str(), format));
  }
  void number(lxw_row_t row, lxw_col_t col, const std::optional<double>& n,
              lxw_format* format = nullptr) {
    if (n) check(worksheet_write_number(sheet_, row, col, *n, format));
  }
  void datetime(lxw_row_t row, lxw_col_t col, const LocalTime& t, lxw_format* format) {
    lxw_datetime d = as_datetime(t);
    check(worksheet_write_datetime(sheet_, row, col, &d, format));
  }

  void top(std::string_view folder, const LocalTime& now) {
    text(0, 0, "フォルダ", bold_);
    text(0, 1, std::string(folder));
    text(1, 0, "書き出し日時", bold_);
    datetime(1, 1, now, stamp_);
    for (lxw_col_t c = 0; c <= LAST_COL; ++c) text(HEADER_ROW, c, HEADERS[c], header_);
  }

  // Column numbers follow the order of HEADERS. The time is floored, so 1767225600.7 becomes
  // 1767225600 and a time before 1970 also goes to the earlier second; if local_time_at gives
  // nothing, the cell stays empty.
  void item(lxw_row_t row, const ExportRow& r) {
    text(row, 0, r.name);
    // 0 is what the page sends for an item whose time it does not know.
    if (r.mtime && *r.mtime != 0)
      if (auto t = local_time_at(static_cast<std::int64_t>(std::floor(*r.mtime))))
        datetime(row, 1, *t, when_);
    text(row, 2, r.type);
    number(row, 3, r.size, bytes_);
    text(row, 4, r.size_text);
    number(row, 5, r.files);
    number(row, 6, r.dirs);
    text(row, 7, r.note);
    text(row, 8, r.path);
  }

  // The sum is a plain number, not a formula, so filtering rows in Excel does not change it.
  void total(lxw_row_t row, double sum) {
    text(row, 2, "合計", bold_);
    check(worksheet_write_number(sheet_, row, 3, sum, total_));
  }

  // `last_row` is the last item's row, not the total's, so the total lies outside the filter range
  // and is not filtered away.
  void layout(lxw_row_t last_row) {
    worksheet_freeze_panes(sheet_, HEADER_ROW + 1, 0);
    check(worksheet_autofilter(sheet_, HEADER_ROW, 0, last_row, LAST_COL));
    for (lxw_col_t c = 0; c <= LAST_COL; ++c)
      check(worksheet_set_column(sheet_, c, c, WIDTHS[c], nullptr));
  }

 private:
  lxw_worksheet* sheet_;
  lxw_format *bold_, *header_, *stamp_, *when_, *bytes_, *total_;
};

}  // namespace

// Both separators count on either platform. "C:\" is trimmed to "C:", has no separator left to cut
// at and loses its colon, which gives "C".
std::string export_file_name(std::string_view folder, std::string_view stamp) {
  std::string_view trimmed = folder;
  while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/'))
    trimmed.remove_suffix(1);
  const std::size_t cut = trimmed.find_last_of("\\/");
  std::string base =
      without_forbidden(cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1));
  // For "D:\報告\::\" the last component "::" filters down to nothing, so the whole text is filtered
  // instead and gives "D報告".
  if (base.empty()) base = without_forbidden(folder);
  if (base.empty()) base = "一覧";
  return "ピルモ_" + base + "_" + std::string(stamp) + ".xlsx";
}

void write_list_workbook(const fs::path& target, std::string_view folder,
                         const std::vector<ExportRow>& rows, const LocalTime& now) {
  // Declared outside the workbook's block, so the file is removed only after the book has been
  // closed or freed.
  ScratchFile scratch;
  try {
    scratch.path = scratch_file();
  } catch (const fs::filesystem_error& e) {
    throw ExportError("file_error", e.what());
  }
  {
    Workbook book{workbook_new(path_to_utf8(scratch.path).c_str())};
    if (!book.book) check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_worksheet* sheet = workbook_add_worksheet(book.book, "一覧");
    if (!sheet) check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    SheetWriter w(book.book, sheet);
    w.top(folder, now);
    double sum = 0;
    lxw_row_t row = HEADER_ROW + 1;
    for (const ExportRow& r : rows) {
      w.item(row++, r);
      if (r.size) sum += *r.size;
    }
    // `row` is now one past the last item: with three items it is 7, sheet row 8, and the filter
    // ends at sheet row 7.
    w.total(row, sum);
    w.layout(rows.empty() ? HEADER_ROW : row - 1);
    lxw_workbook* closing = book.book;
    // workbook_close frees the book even when it fails, so ownership is given up first; otherwise
    // a throw from check would let the destructor free it a second time.
    book.book = nullptr;
    check(workbook_close(closing));
  }
  std::optional<std::string> bytes;
  try {
    bytes = read_file(scratch.path);
    if (!bytes) throw ExportError("file_error", "the workbook vanished: " + scratch.path.string());
    write_file_atomic(target, *bytes);
  } catch (const FileError& e) {
    throw ExportError("file_error", e.what(), e.access_denied());
  }
}

}  // namespace zelmo
