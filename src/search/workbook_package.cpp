// The workbook part, its relationships, shared strings and styles, each
// streamed through expat like the sheets.
#include "search/workbook_package.h"

#include <charconv>
#include <map>
#include <stdexcept>
#include <string_view>

#include "search/workbook_xml.h"

namespace zelmo {
namespace {

// The size test comes first because `text.size() - tail.size()` would wrap around for a text
// shorter than the tail. Callers pass tails that begin with a slash, so "/worksheet" matches the
// last segment of a type URI whatever stands before it.
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Accepts only text that is a number from its first to its last character: "14" gives 14, while
// "14x", " 14", an empty text, a null pointer or a number too large for int give the fallback.
int to_int(const char* text, int fallback) {
  if (text == nullptr) return fallback;
  const std::string_view view(text);
  int value = fallback;
  const auto [end, fault] = std::from_chars(view.data(), view.data() + view.size(), value);
  return fault == std::errc() && end == view.data() + view.size() ? value : fallback;
}

struct Relationship {
  std::string type;
  std::string target;
};

// Collects the relationships of one part by their Id. Targets are resolved as they are read, so
// the map holds part names that can go straight to the zip.
class RelsHandler : public BookXmlHandler {
 public:
  explicit RelsHandler(std::string source) : source_(std::move(source)) {}
  void start(std::string_view name, const char** attrs) override {
    if (name != "Relationship") return;
    const char* id = attr(attrs, "Id");
    const char* type = attr(attrs, "Type");
    const char* target = attr(attrs, "Target");
    const char* mode = attr(attrs, "TargetMode");
    if (id == nullptr || type == nullptr || target == nullptr) return;
    // An external target lies outside the package and has no part name. A sheet pointing to one
    // later fails as having no relationship.
    if (mode != nullptr && std::string_view(mode) == "External") return;
    // Of two entries with the same Id the later one wins.
    rels[id] = Relationship{type, resolve_target(source_, target)};
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}

  std::map<std::string, Relationship> rels;

 private:
  std::string source_;
};

// The relationships of a part sit in a `_rels` folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and the empty source gives "_rels/.rels" for the package itself. A
// part without such a file gets an empty map, not an error.
std::map<std::string, Relationship> read_rels(const BookZip& zip, const std::string& source) {
  const std::size_t slash = source.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? source : source.substr(slash + 1);
  const std::string rels_part = folder + "_rels/" + file + ".rels";
  RelsHandler handler(source);
  if (zip.has(rels_part)) parse_part(zip, rels_part, handler);
  // A member is not moved out by a plain return, so without std::move the whole map would be
  // copied.
  return std::move(handler.rels);
}

// Goes by the order of the ids as strings, where "rId10" comes before "rId2", and returns the
// first match or null. The pointer leads into `rels` and is valid only as long as that map lives.
const Relationship* find_type(const std::map<std::string, Relationship>& rels,
                              std::string_view tail) {
  for (const auto& [id, rel] : rels) {
    if (ends_with(rel.type, tail)) return &rel;
  }
  return nullptr;
}

struct SheetEntry {
  std::string name;
  std::string rel_id;
};

class WorkbookHandler : public BookXmlHandler {
 public:
  void start(std::string_view name, const char** attrs) override {
    if (name == "workbookPr") {
      const char* flag = attr(attrs, "date1904");
      date1904 =
          flag != nullptr && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
    } else if (name == "sheet") {
      const char* sheet_name = attr(attrs, "name");
      const char* id = attr(attrs, "id");  // r:id
      // Without a name or an id the sheet could be neither reported nor found, so the whole read
      // fails instead of leaving it out unnoticed.
      if (sheet_name == nullptr || id == nullptr) {
        throw std::runtime_error("workbook: a sheet without name or relationship");
      }
      sheets.push_back(SheetEntry{sheet_name, id});
    }
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}

  bool date1904 = false;
  std::vector<SheetEntry> sheets;
};

// <si> holds the text in <t>, directly or in rich runs <r><t>; the phonetic
// reading in <rPh><t> is not part of it.
class SharedStringsHandler : public BookXmlHandler {
 public:
  explicit SharedStringsHandler(std::vector<std::string>& out) : out_(out) {}
  void start(std::string_view name, const char**) override {
    if (name == "si") {
      current_.clear();
    } else if (name == "rPh") {
      // Readings are counted by depth, and a <t> opens for text only at depth zero.
      ++phonetic_;
    } else if (name == "t" && phonetic_ == 0) {
      in_text_ = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "t") {
      in_text_ = false;
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "si") {
      // Each <si> adds one entry, even an empty one, because cells refer to strings by position.
      // Unescaping waits for the end of the item, since expat may deliver an escape such as
      // _x000D_ in two pieces, and it comes before one_line because it can itself produce line
      // breaks.
      out_.push_back(one_line(unescape_ooxml(current_)));
    }
  }
  void text(std::string_view text) override {
    if (in_text_) current_ += text;
  }

 private:
  std::vector<std::string>& out_;
  std::string current_;
  int phonetic_ = 0;
  bool in_text_ = false;
};

// Gathers the custom formats by id and the format id of each cell style by position. They are
// joined only in shapes(), after parsing, so the order of the two lists in the XML does not
// matter.
class StylesHandler : public BookXmlHandler {
 public:
  void start(std::string_view name, const char** attrs) override {
    if (name == "numFmt") {
      const char* code = attr(attrs, "formatCode");
      custom_[to_int(attr(attrs, "numFmtId"), -1)] = code == nullptr ? "" : code;
    } else if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      // Only the xf elements inside cellXfs count. cellStyleXfs holds xf elements too, and taking
      // those in would shift the index that a cell's s refers to.
      xf_formats_.push_back(to_int(attr(attrs, "numFmtId"), 0));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void text(std::string_view) override {}

  std::vector<NumberShape> shapes() const {
    std::vector<NumberShape> out;
    out.reserve(xf_formats_.size());
    for (int id : xf_formats_) {
      const auto custom = custom_.find(id);
      // A format defined in the workbook takes precedence over the built-in meaning of the same
      // id.
      out.push_back(custom != custom_.end() ? format_shape(custom->second) : builtin_shape(id));
    }
    return out;
  }

 private:
  std::map<int, std::string> custom_;
  std::vector<int> xf_formats_;
  bool in_cell_xfs_ = false;
};

}  // namespace

// With the source "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
// "/xl/styles.xml" becomes "xl/styles.xml" and "../a.xml" becomes "a.xml".
std::string resolve_target(const std::string& source_part, const std::string& target) {
  std::string joined;
  if (!target.empty() && target.front() == '/') {
    joined = target.substr(1);
  } else {
    const std::size_t slash = source_part.rfind('/');
    joined = (slash == std::string::npos ? "" : source_part.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> segments;
  std::size_t from = 0;
  // The last segment ends at the size of the text, which moves `from` one past it and ends the
  // loop. A trailing slash gives one empty segment, dropped below.
  while (from <= joined.size()) {
    std::size_t slash = joined.find('/', from);
    if (slash == std::string::npos) slash = joined.size();
    const std::string segment = joined.substr(from, slash - from);
    if (segment == "..") {
      // A ".." above the root is ignored, so the result never begins with "..".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    from = slash + 1;
  }
  std::string out;
  for (const auto& segment : segments) out += (out.empty() ? "" : "/") + segment;
  return out;
}

BookInfo read_book_info(const BookZip& zip) {
  // The package's own relationships name the workbook part; xl/workbook.xml
  // is where every writer puts it.
  std::string main_part = "xl/workbook.xml";
  if (zip.has("_rels/.rels")) {
    const auto root = read_rels(zip, "");
    if (const Relationship* office = find_type(root, "/officeDocument")) main_part = office->target;
  }
  if (!zip.has(main_part)) throw std::runtime_error("no workbook part (" + main_part + ")");

  WorkbookHandler workbook;
  parse_part(zip, main_part, workbook);
  const auto rels = read_rels(zip, main_part);

  BookInfo info;
  info.date1904 = workbook.date1904;
  for (const auto& entry : workbook.sheets) {
    const auto rel = rels.find(entry.rel_id);
    // This comes before the type check, so a chart sheet without a relationship is an error as
    // well.
    if (rel == rels.end()) {
      throw std::runtime_error("sheet " + entry.name + ": relationship " + entry.rel_id +
                               " missing");
    }
    // Chart sheets, dialog sheets and macro sheets hold no cells to search.
    if (!ends_with(rel->second.type, "/worksheet")) continue;
    // Checked for all worksheets here, so a missing part is reported before any sheet is read.
    if (!zip.has(rel->second.target)) {
      throw std::runtime_error("sheet " + entry.name + ": part missing (" + rel->second.target +
                               ")");
    }
    info.sheets.push_back(BookSheet{entry.name, rel->second.target});
  }

  // A workbook without shared strings keeps an empty list, and a cell that refers to one then
  // fails when its sheet is read. Without styles, cells are shown as plain numbers.
  if (const Relationship* strings = find_type(rels, "/sharedStrings")) {
    SharedStringsHandler handler(info.shared);
    parse_part(zip, strings->target, handler);
  }
  if (const Relationship* styles = find_type(rels, "/styles")) {
    StylesHandler handler;
    parse_part(zip, styles->target, handler);
    info.styles = handler.shapes();
  }
  return info;
}

}  // namespace zelmo
