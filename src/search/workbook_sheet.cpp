// The cells of a worksheet as expat events: <row r>, <c r t s>, the stored
// value in <v> or an inline string in <is>. Formulas (<f>) are never read:
// the value saved with them is the cell's value.
#include "search/workbook_sheet.h"

#include <charconv>
#include <stdexcept>

#include "search/workbook_values.h"
#include "search/workbook_xml.h"

namespace zelmo {
namespace {

// Beyond any real sheet (Excel stops at 1 048 576 rows and 16 384 columns)
// but far from overflow.
constexpr std::int64_t REF_LIMIT = std::int64_t{1} << 40;

enum class CellType { NUMBER, SHARED, INLINE, FORMULA_STRING, BOOLEAN, ERROR, DATE, OTHER };

// A cell without t is a number. An unknown type becomes OTHER, whose stored value is shown as it
// stands.
CellType cell_type(const char* t) {
  if (t == nullptr) return CellType::NUMBER;
  const std::string_view type(t);
  if (type == "n") return CellType::NUMBER;
  if (type == "s") return CellType::SHARED;
  if (type == "inlineStr") return CellType::INLINE;
  if (type == "str") return CellType::FORMULA_STRING;
  if (type == "b") return CellType::BOOLEAN;
  if (type == "e") return CellType::ERROR;
  if (type == "d") return CellType::DATE;
  return CellType::OTHER;
}

// Like to_int in the package reader, but spaces at either end are dropped first: " 12 " gives 12,
// while "12x" and "1.5" give the fallback.
std::int64_t to_int64(std::string_view text, std::int64_t fallback) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int64_t value = fallback;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  return fault == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// A small state machine: <c> resets the state, <v> or the <t> elements of <is> add to `value_`,
// and </c> turns the result into text for the visit. `info` and `visit` are held by reference and
// must outlive the handler.
class SheetHandler : public BookXmlHandler {
 public:
  SheetHandler(const BookInfo& info, const SheetVisit& visit) : info_(info), visit_(visit) {}

  void start(std::string_view name, const char** attrs) override {
    if (name == "c") {
      start_cell(attrs);
    } else if (!in_cell_) {
      if (name == "row") {
        const char* r = attr(attrs, "r");
        // A row without a readable number follows the one before it.
        row_ = r != nullptr ? to_int64(r, row_ + 1) : row_ + 1;
        col_ = 0;
      }
    } else if (name == "v") {
      in_value_ = true;
      // Set by the element and not by its text, so a cell with only a formula ends without a
      // visit, while an empty <v> still reaches finish_cell and is judged there by its type.
      has_value_ = true;
    } else if (name == "is") {
      in_inline_ = true;
      has_value_ = true;
    } else if (name == "rPh") {
      ++phonetic_;
    } else if (name == "t" && in_inline_ && phonetic_ == 0) {
      in_value_ = true;
    }
  }

  void end(std::string_view name) override {
    if (!in_cell_) return;
    if (name == "v" || name == "t") {
      in_value_ = false;
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "is") {
      in_inline_ = false;
    } else if (name == "c") {
      in_cell_ = false;
      if (has_value_) finish_cell();
    }
  }

  void text(std::string_view text) override {
    // expat may hand over one value in several calls, for instance where a chunk ends, so the
    // pieces are joined.
    if (in_value_) value_ += text;
  }

 private:
  void start_cell(const char** attrs) {
    in_cell_ = true;
    in_value_ = in_inline_ = has_value_ = false;
    phonetic_ = 0;
    value_.clear();
    std::int64_t col = 0;
    std::int64_t row = 0;
    if (const char* r = attr(attrs, "r")) parse_cell_ref(r, col, row);
    // A cell without a reference follows the one before it.
    col_ = col > 0 ? col : col_ + 1;
    // The row in a cell's own reference overrides the number of the enclosing row, and later cells
    // without a reference continue from there.
    if (row > 0) row_ = row;
    if (row_ <= 0) row_ = 1;
    type_ = cell_type(attr(attrs, "t"));
    const char* s = attr(attrs, "s");
    style_ = s != nullptr ? to_int64(s, 0) : 0;
  }

  void finish_cell() {
    SheetCell cell;
    cell.row = row_;
    cell.col = col_;
    // `cell.text` is only a view of this string or of a shared one. It must live until the visit
    // returns, and a visitor that keeps the text has to copy it.
    std::string text;
    switch (type_) {
      case CellType::SHARED: {
        const std::int64_t index = to_int64(value_, -1);
        // An empty or unreadable index becomes -1 and fails here too. The sign is tested before
        // the cast, which would turn -1 into a huge number.
        if (index < 0 || static_cast<std::uint64_t>(index) >= info_.shared.size()) {
          throw std::runtime_error("shared string " + value_ + " does not exist");
        }
        cell.shared = index;
        cell.text = info_.shared[static_cast<std::size_t>(index)];
        break;
      }
      case CellType::INLINE:
      case CellType::FORMULA_STRING:
        text = one_line(unescape_ooxml(value_));
        break;
      case CellType::BOOLEAN:
        if (value_.empty()) return;
        text = to_int64(value_, 1) != 0 ? "True" : "False";
        break;
      case CellType::NUMBER:
        if (value_.empty()) return;
        text = one_line(number_value());
        break;
      case CellType::ERROR:
      case CellType::DATE:
      case CellType::OTHER:
        text = one_line(value_);
        break;
    }
    // A shared cell already views its string in `info_`, and this would replace it with the empty
    // local text.
    if (cell.shared < 0) cell.text = text;
    if (cell.text.empty()) return;
    if (!visit_(cell)) stop();
  }

  std::string number_value() const {
    // A style index outside the list counts as a plain number, so a workbook without styles can
    // still be read.
    const NumberShape shape =
        style_ >= 0 && static_cast<std::uint64_t>(style_) < info_.styles.size()
            ? info_.styles[static_cast<std::size_t>(style_)]
            : NumberShape::NUMBER;
    // Elapsed times ([h]:mm:ss) keep the number: a duration of 25 hours has
    // no date, and the number is what a formula working on it sees.
    if (shape == NumberShape::DATE) {
      double serial = 0;
      if (parse_number(value_, serial)) {
        std::string date = date_text(serial, info_.date1904);
        // When the value cannot be parsed or has no date text, the stored number is shown instead.
        if (!date.empty()) return date;
      }
    }
    return number_text(value_);
  }

  const BookInfo& info_;
  const SheetVisit& visit_;
  std::int64_t row_ = 0;
  std::int64_t col_ = 0;
  std::int64_t style_ = 0;
  CellType type_ = CellType::NUMBER;
  std::string value_;
  int phonetic_ = 0;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool in_inline_ = false;
  bool has_value_ = false;
};

}  // namespace

// "AB5" gives column 1 * 26 + 2 = 28 and row 5; the "$" of "$B$9" is skipped.
void parse_cell_ref(std::string_view ref, std::int64_t& col, std::int64_t& row) {
  col = 0;
  row = 0;
  std::size_t i = 0;
  for (; i < ref.size(); ++i) {
    // Clearing this bit turns "a" into "A" and moves digits below "A", so the first digit ends the
    // letters.
    const char c = static_cast<char>(ref[i] & ~0x20);  // upper case
    if (ref[i] == '$') continue;
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
    // Testing after each letter keeps the next multiplication by 26 well inside 64 bits. Both
    // results are zero on this return.
    if (col > REF_LIMIT) {
      col = 0;
      return;
    }
  }
  for (; i < ref.size(); ++i) {
    if (ref[i] == '$') continue;
    if (ref[i] < '0' || ref[i] > '9') {
      // Anything but digits after the letters voids the row and keeps the column: "AB5x" gives
      // column 28 and row 0.
      row = 0;
      return;
    }
    row = row * 10 + (ref[i] - '0');
    if (row > REF_LIMIT) {
      row = 0;
      return;
    }
  }
}

bool read_sheet(const BookZip& zip, const std::string& part, const BookInfo& info,
                const SheetVisit& visit) {
  SheetHandler handler(info, visit);
  return parse_part(zip, part, handler);
}

}  // namespace zelmo
