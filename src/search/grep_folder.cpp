/*
 * Answers a search request over a folder as one JSON record. grep_folder resolves the root,
 * compiles the pattern, clears the cancel flag and then runs either a search over names or one
 * over contents. The content search lists all files and settles their kinds first, then reads them
 * one by one through ContentSearch, which gathers hits, counts and skipped entries. A file that
 * fails to read becomes a skipped entry and the search goes on. Cancelling and the hit limit both
 * end the work early with the results so far.
 */
#include "search/grep_folder.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <typeinfo>

#include "common/error_text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "ocr/grep_ocr.h"
#include "search/grep_exts.h"
#include "search/grep_files.h"
#include "search/grep_progress.h"
#include "search/grep_speed.h"
#include "search/pattern.h"
#include "search/pdf_text.h"
#include "search/text_search.h"
#include "search/text_sniff.h"
#include "search/workbook.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

// Counted in characters, not bytes, because cut_chars applies it.
constexpr std::size_t REASON_MAX = 80;

// The first `n` characters of valid UTF-8 text.
std::string_view cut_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length of a character, so the cut falls between characters. For
    // "aあb" and n = 2, i goes from 0 to 1 to 4, and the first four bytes are kept.
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }
  return s.substr(0, std::min(i, s.size()));
}

json cols_json(const GrepCols& cols) {
  json out = json::array();
  for (const auto& c : cols) out.push_back(json::array({c[0], c[1]}));
  return out;
}

// Only the text is shortened, to HIT_TEXT_MAX characters; cols still describe the full line and
// may lie beyond the text shown.
json hit_record(const GrepEntry& f, std::int64_t line, const GrepCols& cols,
                std::string_view text) {
  return json{{"path", f.path}, {"name", f.name()},        {"rel", f.rel()},
              {"line", line},   {"cols", cols_json(cols)}, {"text", cut_chars(text, HIT_TEXT_MAX)}};
}

// The reason of a reading error: the first line of its text cut to 80
// characters, or the name of its kind when the text is empty.
std::string error_reason(const std::exception& e) {
  std::string_view text = e.what();
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.empty()) {
    if (dynamic_cast<const FileError*>(&e)) return "FileError";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "runtime_error";
    return "exception";
  }
  // Messages can hold bytes that are not UTF-8, and cut_chars relies on valid lead bytes, so the
  // repair has to come first.
  return std::string(cut_chars(utf8_lenient(text), REASON_MAX));
}

std::string error_prefix(GrepKind kind, std::string_view reason) {
  switch (kind) {
    case GrepKind::book:
      return "Excel として読めない: ";
    case GrepKind::pdf:
      // A reason that opens with these words already explains itself, so no prefix about an
      // unreadable PDF is put before it.
      return reason.starts_with("文字を持たない") ? "" : "PDF として読めない: ";
    case GrepKind::img_new:
    case GrepKind::img_cached:
      return "文字認識できない: ";
    case GrepKind::text:
      break;
  }
  return "";
}

std::string read_whole(const std::string& path) {
  std::optional<std::string> bytes = read_file(path_from_utf8(path));
  // No bytes is treated as a file that does not exist, for instance one deleted after the listing;
  // the exception turns it into a skipped entry.
  if (!bytes) throw FileError(path + ": " + errno_text(ENOENT), false);
  // The dereferenced optional is not a local variable by name, so without the move the whole
  // content would be copied.
  return std::move(*bytes);
}

// The same index picks a kind's slot in the speeds and in the totals, so both need a place for
// each GrepKind value.
std::size_t kind_index(GrepKind kind) { return static_cast<std::size_t>(kind); }

// The state of one content search.
class ContentSearch {
 public:
  // Pattern and request are kept by reference and have to outlive this object.
  ContentSearch(const GrepPattern& pattern, const GrepRequest& request)
      : pattern_(pattern), request_(request) {}

  // Answers false when the hit limit ends the search.
  bool add_hit(json hit) {
    hits_.push_back(std::move(hit));
    matched_ = true;
    // The hit that reaches the limit is kept. With max_hits 3 the third hit is stored, truncated
    // becomes true, and the false answer ends the current file; the flag then ends the loop over
    // the files.
    if (static_cast<std::int64_t>(hits_.size()) >= request_.max_hits) {
      truncated = true;
      return false;
    }
    return true;
  }

  // Reads one file of the list; reading errors become skipped entries.
  void read(const GrepEntry& f, GrepKind kind, GrepOcr* ocr) {
    // Reset for each file, so that matched_files grows by one per file however many hits it has.
    matched_ = false;
    try {
      read_kind(f, kind, ocr);
    } catch (const std::exception& e) {
      const std::string reason = error_reason(e);
      // The entry becomes the relative path followed by the reason in full-width brackets.
      skip(f, "（" + error_prefix(kind, reason) + reason + "）");
    }
    if (matched_) ++matched_files;
  }

  json& hits() { return hits_; }

  // The totals of the result record.
  std::int64_t files = 0;
  std::int64_t matched_files = 0;
  // New pictures met while recognition is unavailable. They are counted here and reported as one
  // entry, not listed one by one.
  std::int64_t unrecognised = 0;
  json skipped = json::array();
  bool truncated = false;

 private:
  void skip(const GrepEntry& f, std::string_view why) {
    std::string entry(f.rel());
    entry += why;
    skipped.push_back(std::move(entry));
  }

  void read_kind(const GrepEntry& f, GrepKind kind, GrepOcr* ocr) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path_from_utf8(f.path), ec);
    if (ec) throw FileError(f.path + ": " + system_error_text(ec), false);
    // The size is tested before any content is loaded, and a file of exactly max_bytes is still
    // read. The limit covers pictures as well, even those with cached text.
    if (size > static_cast<std::uintmax_t>(request_.max_bytes)) {
      skip(f, "（大きすぎる）");
      return;
    }
    switch (kind) {
      case GrepKind::img_new:
      case GrepKind::img_cached:
        // The image kinds require a GrepOcr, which content_search creates whenever image
        // extensions remain.
        read_image(f, kind, *ocr);
        return;
      case GrepKind::book:
        read_book(f);
        return;
      case GrepKind::pdf:
        read_pdf(f);
        return;
      case GrepKind::text:
        read_text(f);
        return;
    }
  }

  void read_image(const GrepEntry& f, GrepKind kind, GrepOcr& ocr) {
    // Only a new picture needs the recogniser; cached text can be searched on a machine without
    // one.
    if (kind == GrepKind::img_new && !ocr.check()) {
      ++unrecognised;
      return;
    }
    std::string text = ocr.text(f.path);
    // The cache file can be edited by hand; the matcher takes only valid text.
    if (!is_valid_utf8(text)) text = utf8_lenient(text);
    ++files;
    std::string_view rest = text;
    // Lines count from 1. For "a\nb" the first round takes "a" and drops two bytes, the second
    // takes "b", finds no further break and returns after matching it. Empty text is matched once,
    // as one empty line.
    for (std::int64_t line = 1;; ++line) {
      const std::size_t end = rest.find('\n');
      const std::string_view one = rest.substr(0, end);
      GrepCols cols = pattern_.match_line(one);
      if (!cols.empty()) {
        json hit = hit_record(f, line, cols, one);
        hit["ocr"] = true;
        hit["cell"] = "OCR " + std::to_string(line);
        if (!add_hit(std::move(hit))) return;
      }
      if (end == std::string_view::npos) return;
      rest.remove_prefix(end + 1);
    }
  }

  void read_book(const GrepEntry& f) {
    const std::string bytes = read_whole(f.path);
    // The cells become hits only once the reader is done: a package that
    // turns out damaged half-way is a skipped file, not a read one.
    std::vector<json> found;
    // The hits still allowed. With max_hits 100 and 97 stored, room is 3: the callback answers
    // false at the third match, and adding those three below sets truncated. The search stops at
    // the limit, so with a positive limit this does not drop below 1.
    const std::size_t room = static_cast<std::size_t>(request_.max_hits) - hits_.size();
    grep_book(bytes, pattern_, [&](BookMatch m) {
      json hit = hit_record(f, m.row, m.cols, m.text);
      hit["sheet"] = m.sheet;
      // Sheet "Data", column letter "C" and row 5 give "Data!C5".
      hit["cell"] = m.sheet + "!" + col_letter(m.col) + std::to_string(m.row);
      found.push_back(std::move(hit));
      return found.size() < room;
    });
    ++files;
    for (json& hit : found)
      if (!add_hit(std::move(hit))) return;
  }

  void read_pdf(const GrepEntry& f) {
    const std::string bytes = read_whole(f.path);
    // All matches are collected before the file is counted, so a PDF that throws on the way leaves
    // no hits behind.
    const std::vector<PdfMatch> found = grep_pdf(bytes, pattern_);
    ++files;
    for (const PdfMatch& m : found) {
      json hit = hit_record(f, m.line, m.cols, m.text);
      hit["page"] = m.page;
      hit["cell"] = "p." + std::to_string(m.page);
      if (!add_hit(std::move(hit))) return;
    }
  }

  void read_text(const GrepEntry& f) {
    // The optional owns its text, so the bytes from read_whole may go at the end of this
    // statement.
    const std::optional<std::string> text = sniff_text(read_whole(f.path));
    if (!text) {
      skip(f, "（テキストとして読めない）");
      return;
    }
    ++files;
    grep_text(*text, pattern_, [&](std::int64_t line, std::string_view one, GrepCols cols) {
      // Passing on the answer of add_hit lets the hit limit reach the text scan.
      return add_hit(hit_record(f, line, cols, one));
    });
  }

  const GrepPattern& pattern_;
  const GrepRequest& request_;
  json hits_ = json::array();
  bool matched_ = false;
};

// Compiles the pattern, or answers the failure record.
std::optional<json> pattern_failure(const GrepRequest& r, std::unique_ptr<GrepPattern>& out) {
  // An empty pattern is refused before compiling. An empty optional means success, and only then
  // is out filled.
  if (r.pattern.empty()) return json{{"ok", false}, {"message", "探す文字が空です"}};
  try {
    out = std::make_unique<GrepPattern>(r.pattern, r.regex, r.match_case);
  } catch (const PatternError& e) {
    return json{{"ok", false},
                {"message", std::string("正規表現の書き方が正しくありません: ") + e.what()}};
  }
  return std::nullopt;
}

// Matches the last component of each path rather than the whole path, and counts folders as well
// as files. An entry gives at most one hit, so matched equals the number of hits.
json name_search(const std::string& root, const GrepPattern& pattern, const GrepRequest& r) {
  json hits = json::array();
  std::int64_t files = 0;
  std::int64_t matched = 0;
  bool truncated = false;
  bool cancelled = false;
  // The returned bool is not needed, since truncated and cancelled already tell why the walk
  // stopped.
  grep_names(root, r.recursive, r.show_hidden, [&](const GrepEntry& e) {
    if (GREP_CANCEL.load()) {
      cancelled = true;
      return false;
    }
    ++files;
    const GrepCols cols = pattern.match_line(e.name());
    if (cols.empty()) return true;
    ++matched;
    json hit = hit_record(e, 0, cols, e.name());
    hit["isdir"] = e.is_dir;
    hits.push_back(std::move(hit));
    if (static_cast<std::int64_t>(hits.size()) >= r.max_hits) {
      truncated = true;
      return false;
    }
    return true;
  });
  return json{{"ok", true},
              {"folder", root},
              {"hits", std::move(hits)},
              {"files", files},
              {"matched_files", matched},
              {"skipped", json::array()},
              {"truncated", truncated},
              {"cancelled", cancelled},
              {"exts", json::array({"（名前）"})}};
}

json content_search(const AppContext& ctx, const Settings& settings, const std::string& root,
                    const GrepPattern& pattern, const GrepRequest& r) {
  const std::vector<std::string>& exts = r.exts.empty() ? GREP_EXTS_DEFAULT : r.exts;
  // An extension in both lists is read by its content kind.
  std::vector<std::string> img_exts;
  // With exts {".txt", ".png"} and image extensions {".png", ".jpg"}, only ".jpg" stays an image
  // extension. An extension in both lists would otherwise also be reported twice in the record.
  for (const std::string& e : r.img_exts)
    if (std::find(exts.begin(), exts.end(), e) == exts.end()) img_exts.push_back(e);
  std::optional<GrepOcr> ocr;
  if (!img_exts.empty()) ocr.emplace(ctx, settings, r.ocr);
  GrepOcr* ocr_ptr = ocr ? &*ocr : nullptr;

  std::vector<std::string> listed = exts;
  listed.insert(listed.end(), img_exts.begin(), img_exts.end());
  // This throws for an unlistable folder in a flat search, and it runs before the progress starts,
  // so none is left running.
  const std::vector<GrepEntry> files = grep_files(root, r.recursive, listed, r.show_hidden);
  const fs::path speed_file = grep_speed_path(ctx);
  const GrepSpeed speed = grep_speed_load(speed_file);
  std::vector<GrepKind> kinds;
  kinds.reserve(files.size());
  double est_total = 0;
  for (const GrepEntry& f : files) {
    // Kinds are settled once and reused in the loop, so the steps add up to the estimate. Two text
    // files at speed 0.5 and one PDF at 2 give a total of 3, reached by steps of 0.5, 0.5 and 2.
    kinds.push_back(grep_kind(f.path, ocr_ptr, img_exts));
    est_total += speed[kind_index(kinds.back())];
  }
  grep_progress_start(static_cast<std::int64_t>(files.size()), est_total);

  ContentSearch search(pattern, r);
  GrepTotals totals{};
  bool cancelled = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Looked at before the cancel flag, so a search that ended at its limit is not also reported
    // as cancelled.
    if (search.truncated) break;
    if (GREP_CANCEL.load()) {
      cancelled = true;
      break;
    }
    const double start = grep_clock();
    search.read(files[i], kinds[i], ocr_ptr);
    KindTotal& t = totals[kind_index(kinds[i])];
    // Skipped files count too, since read returns normally for them.
    t.seconds += grep_clock() - start;
    ++t.files;
    grep_progress_step(speed[kind_index(kinds[i])]);
  }
  grep_progress_stop();
  // Saved after a cancel or a full hit list as well; the totals then cover only the files reached.
  grep_speed_save(speed_file, totals);
  if (ocr) {
    ocr->save();
    if (search.unrecognised > 0) {
      std::string entry =
          "画像 " + std::to_string(search.unrecognised) + " 枚（この PC では文字認識が使えない";
      if (!ocr->why().empty()) entry += "：" + ocr->why();
      entry += "）";
      // Put first, ahead of the entries for single files.
      search.skipped.insert(search.skipped.begin(), std::move(entry));
    }
  }
  json exts_used = json::array();
  for (const std::string& e : exts) exts_used.push_back(e);
  for (const std::string& e : img_exts) exts_used.push_back(e);
  return json{{"ok", true},
              {"folder", root},
              {"hits", std::move(search.hits())},
              {"files", search.files},
              {"matched_files", search.matched_files},
              {"skipped", std::move(search.skipped)},
              {"truncated", search.truncated},
              {"cancelled", cancelled},
              {"exts", std::move(exts_used)},
              {"ocr_new", ocr ? ocr->new_count() : 0}};
}

}  // namespace

std::string grep_root(const AppContext& ctx, const std::string& folder) {
  const std::string expanded = expand(ctx, folder);
  if (expanded.empty()) return "";
  std::error_code ec;
  const fs::path p = path_from_utf8(expanded);
  // A missing path, a file and a path that cannot be examined all give the empty string, which
  // callers take as not found.
  if (!fs::is_directory(p, ec)) return "";
  fs::path abs = fs::absolute(p, ec);
  if (ec) return "";
  abs = abs.lexically_normal();
  // Normalising "/a/b/../c/" gives "/a/c/", which has no file name, so the parent "/a/c" is taken.
  // A bare root such as "/" has no file name either and is kept.
  if (!abs.has_filename() && abs != abs.root_path()) abs = abs.parent_path();
  return path_to_utf8(abs.make_preferred());
}

json folder_missing(const std::string& expanded) {
  return json{{"ok", false}, {"message", "フォルダが見つかりません: " + expanded}};
}

json grep_folder(const AppContext& ctx, const Settings& settings, const GrepRequest& request) {
  const std::string root = grep_root(ctx, request.folder);
  // Expanded again because the root is empty here, and the message should show the path that was
  // looked for.
  if (root.empty()) return folder_missing(expand(ctx, request.folder));
  std::unique_ptr<GrepPattern> pattern;
  if (std::optional<json> refused = pattern_failure(request, pattern)) return *refused;
  // The flag may still be set from an earlier search and would stop this one at its first entry.
  // Refused requests return above without touching it, and a cancel that arrives before this line
  // is lost.
  GREP_CANCEL.store(false);
  if (request.name_only) return name_search(root, *pattern, request);
  // The pattern stays owned here until the search returns, which the references inside it rely on.
  return content_search(ctx, settings, root, *pattern, request);
}

}  // namespace zelmo
