/*
 * Turns settings text into lists of normalised extensions and tests file names against such lists.
 * parse_exts cuts the value at separators and hands each piece to add_piece, which cleans it and
 * keeps it once; the two settings readers put a built-in list in place of an empty outcome. The
 * name test compares plain bytes, so a name has to go through lower_name before matches_ext.
 */
#include "search/grep_exts.h"

#include <algorithm>

#include "common/text.h"

namespace zelmo {

const std::vector<std::string> GREP_EXTS_DEFAULT = {
    ".txt", ".md",   ".markdown", ".csv",  ".tsv",  ".log",  ".ini", ".cfg", ".conf", ".json",
    ".xml", ".yaml", ".yml",      ".html", ".htm",  ".css",  ".js",  ".ts",  ".py",   ".pyw",
    ".bat", ".cmd",  ".ps1",      ".vbs",  ".bas",  ".cls",  ".frm", ".sql", ".java", ".c",
    ".h",   ".cpp",  ".cs",       ".sh",   ".xlsx", ".xlsm", ".pdf"};

const std::vector<std::string> GREP_IMAGE_DEFAULT = {".png", ".jpg", ".jpeg", ".bmp",
                                                     ".gif", ".tif", ".tiff"};

const std::vector<std::string> GREP_SKIP_DIRS = {"__pycache__", "node_modules", ".git", ".svn"};

namespace {

// Where a separator starts at `i`, its length in bytes; 0 when none does.
std::size_t separator_at(std::string_view s, std::size_t i) {
  static constexpr std::string_view WIDE[] = {"、", "，"};
  if (s[i] == ',' || s[i] == ';') return 1;
  for (std::string_view w : WIDE)
    if (s.substr(i).starts_with(w)) return w.size();
  // A blank such as U+3000 takes several bytes, so the decoded size is returned and the scan steps
  // over the whole character.
  const Utf8Char c = decode_utf8_at(s, i);
  return c.cp != INVALID_CODE_POINT && is_blank_code_point(c.cp) ? c.size : 0;
}

std::string_view strip_char(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

void add_piece(std::string_view raw, std::vector<std::string>& out) {
  // The views below point into this string, so it has to live until the extension is built.
  const std::string trimmed = trim(raw);
  std::string_view p = strip_char(strip_char(trimmed, '"'), '\'');
  while (!p.empty() && p.front() == '*') p.remove_prefix(1);
  if (p.empty()) return;
  std::string ext = to_lower(p);
  // A quoted "*.MD" loses its quotes and its star and becomes ".md"; a bare md gains the dot here,
  // so the search below sees both as the same extension.
  if (ext.front() != '.') ext.insert(ext.begin(), '.');
  if (std::find(out.begin(), out.end(), ext) == out.end()) out.push_back(std::move(ext));
}

}  // namespace

std::vector<std::string> parse_exts(std::string_view value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t sep = separator_at(value, i);
    if (sep == 0) {
      ++i;
      continue;
    }
    add_piece(value.substr(start, i - start), out);
    i += sep;
    start = i;
  }
  // No separator closes the last piece, so it is added here; after a trailing separator it is
  // empty and add_piece drops it.
  add_piece(value.substr(start), out);
  return out;
}

std::vector<std::string> grep_exts(const Settings& settings) {
  std::vector<std::string> exts = parse_exts(settings.grep_exts);
  return exts.empty() ? GREP_EXTS_DEFAULT : exts;
}

std::vector<std::string> grep_image_exts(const Settings& settings) {
  std::vector<std::string> exts = parse_exts(settings.grep_image_exts);
  return exts.empty() ? GREP_IMAGE_DEFAULT : exts;
}

std::string lower_name(std::string_view name) {
  // Where char is signed, bytes from 0x80 up are negative and would pass for ASCII without the
  // cast.
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? ascii_lower(name) : to_lower(name);
}

bool matches_ext(std::string_view lower, const std::vector<std::string>& exts) {
  for (const std::string& e : exts)
    if (lower.ends_with(e)) return true;
  return false;
}

}  // namespace zelmo
