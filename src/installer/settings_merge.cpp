/*
 * Adds settings that a distributed INI file has and the user's file lacks, working on whole lines
 * so that comments and odd formatting survive. merge_new_keys drives it: both files are split into
 * lines, merge_lines computes the new line list without touching the disk, and the result is
 * joined with the user's own byte-order mark and line break. The backup is made between computing
 * and writing, so a failure in reading or merging leaves nothing behind. Section and key names are
 * compared trimmed and in lower case, which means the section names passed in must be lower case
 * too.
 */
#include "installer/settings_merge.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "common/file_io.h"
#include "common/text.h"
#include "installer/file_replace.h"

namespace zelmo::installer {

namespace fs = std::filesystem;

namespace {

// The same three bytes are cut off on reading and put back on writing.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

bool is_blank_line(std::string_view line) { return trim(line).empty(); }

// Every line break (CR, LF or CR LF) ends a line; a final break starts none.
std::vector<std::string> split_at_breaks(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(std::move(cur));
      cur.clear();
      // CR LF is one break, so its LF is stepped over; otherwise an empty line would appear after
      // every line. "a\r\n\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  // Only text after the last break is left here: "a\nb" gives two lines, "a\n" gives one. Whether
  // a break ended the text is kept in IniLines::final_break.
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// A distributed key with the lines to copy for it; the key's own line is the last of them.
struct Block {
  std::string key;
  std::vector<std::string> lines;
};

}  // namespace

std::optional<IniLines> split_ini_bytes(std::string_view bytes) {
  IniLines out;
  // The mark has to go before the split, or the first line would not begin with "[" and its
  // section would be missed.
  if (bytes.substr(0, BOM.size()) == BOM) {
    out.bom = true;
    bytes.remove_prefix(BOM.size());
  }
  if (!is_valid_utf8(bytes)) return std::nullopt;
  out.eol = bytes.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  out.final_break = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
  out.lines = split_at_breaks(bytes);
  return out;
}

IniLines read_lines(const fs::path& path) {
  std::optional<std::string> bytes = read_file(path);
  if (!bytes) throw std::runtime_error("ファイルがありません: " + path_to_utf8(path));
  std::optional<IniLines> lines = split_ini_bytes(*bytes);
  if (!lines)
    throw std::runtime_error("UTF-8 として読めない文字が含まれています: " + path_to_utf8(path));
  return *lines;
}

// Breaks go between lines, and one more at the end only if the file had it or the caller asks:
// lines "a" and "b" give "a\nb", or "a\nb\n" when forced.
std::string join_ini_lines(const IniLines& file, bool force_final_break) {
  std::string out;
  if (file.bom) out += BOM;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (i > 0) out += file.eol;
    out += file.lines[i];
  }
  if (file.final_break || force_final_break) out += file.eol;
  return out;
}

std::optional<std::string> ini_section(std::string_view line) {
  const std::string t = trim(line);
  // The shortest section line has one character between the brackets, so "[]" is none; the check
  // below refuses "[a]b]".
  if (t.size() < 3 || t.front() != '[' || t.back() != ']') return std::nullopt;
  const std::string_view name = std::string_view(t).substr(1, t.size() - 2);
  if (name.find(']') != std::string_view::npos) return std::nullopt;
  return to_lower(trim(name));
}

std::optional<std::string> ini_key(std::string_view line) {
  const std::string t = trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return std::nullopt;
  const size_t sep = t.find_first_of("=:");
  if (sep == std::string::npos || sep == 0) return std::nullopt;
  return to_lower(trim(std::string_view(t).substr(0, sep)));
}

MergedLines merge_lines(const std::vector<std::string>& dist, const std::vector<std::string>& user,
                        const std::vector<std::string>& sections) {
  const std::set<std::string> wanted(sections.begin(), sections.end());

  // The distributed keys of the wanted sections, each with the lines that
  // travel with it: everything since the previous key (or the section head).
  std::map<std::string, std::vector<Block>> collected;
  std::optional<std::string> current;
  // Index of the first distributed line that no key has taken yet.
  size_t block_start = 0;
  for (size_t i = 0; i < dist.size(); ++i) {
    if (auto s = ini_section(dist[i])) {
      current = *s;
      block_start = i + 1;
      continue;
    }
    auto k = ini_key(dist[i]);
    // Comments and other lines without a key leave block_start alone, so they join the block of
    // the next key. Lines after a section's last key are given up when the next section head moves
    // block_start.
    if (!k || !current || !wanted.contains(*current)) continue;
    size_t from = block_start;
    while (from < i && is_blank_line(dist[from])) ++from;
    collected[*current].push_back(
        {*k, std::vector<std::string>(dist.begin() + static_cast<std::ptrdiff_t>(from),
                                      dist.begin() + static_cast<std::ptrdiff_t>(i) + 1)});
    block_start = i + 1;
  }

  // The user's sections: their keys, and where additions go (after the last
  // non-blank line of the section's last occurrence).
  std::map<std::string, std::set<std::string>> user_keys;
  std::map<std::string, size_t> insert_at;
  std::optional<std::string> section;
  for (size_t i = 0; i < user.size(); ++i) {
    if (auto s = ini_section(user[i])) {
      section = *s;
      user_keys[*s];
      // A repeated section head overwrites the place but not the keys gathered so far. With
      // "[window]", "a = 0", "[behavior]", "[window]", "b = 0", "; end" and an empty line, the
      // place for window moves 1, 2, 4, 5, 6, so additions go before the empty line.
      insert_at[*s] = i + 1;
      continue;
    }
    if (!section || is_blank_line(user[i])) continue;
    insert_at[*section] = i + 1;
    if (auto k = ini_key(user[i])) user_keys[*section].insert(*k);
  }

  MergedLines out;
  std::vector<std::pair<size_t, std::vector<std::string>>> inserts;
  std::vector<std::string> at_end;
  // The order of the names passed in decides the order of `added` and of new sections at the end,
  // whatever order the files use.
  for (const std::string& name : sections) {
    std::vector<std::string> additions;
    auto found = collected.find(name);
    if (found != collected.end()) {
      const auto known = user_keys.find(name);
      std::set<std::string> seen;
      for (const Block& b : found->second) {
        if (known != user_keys.end() && known->second.contains(b.key)) continue;
        if (!seen.insert(b.key).second) continue;  // a key written twice comes once
        // An empty line sets each added block off from what stands above it.
        additions.emplace_back();
        additions.insert(additions.end(), b.lines.begin(), b.lines.end());
        out.added.push_back(name + "." + b.key);
      }
    }
    if (additions.empty()) continue;
    if (insert_at.contains(name)) {
      // The place is an index into the user's unchanged lines; the insertion itself waits until
      // all sections are known.
      inserts.emplace_back(insert_at[name], std::move(additions));
    } else {
      at_end.emplace_back();
      at_end.push_back("[" + name + "]");
      at_end.insert(at_end.end(), additions.begin(), additions.end());
    }
  }

  out.lines = user;
  // The highest point first, so the lower points stay where they were.
  std::stable_sort(inserts.begin(), inserts.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // With places 2 and 5, the block for 5 goes in first and index 2 still means the same line.
  for (const auto& [at, lines] : inserts)
    out.lines.insert(out.lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(),
                     lines.end());
  out.lines.insert(out.lines.end(), at_end.begin(), at_end.end());
  out.appended_section = !at_end.empty();
  return out;
}

std::vector<std::string> merge_new_keys(const fs::path& dist_ini, const fs::path& user_ini,
                                        const std::vector<std::string>& sections,
                                        const std::string& stamp) {
  // Both files are read before anything is written, so a missing or unreadable one ends the merge
  // with the disk untouched.
  const IniLines dist = read_lines(dist_ini);
  IniLines user = read_lines(user_ini);
  MergedLines merged = merge_lines(dist.lines, user.lines, sections);
  if (merged.added.empty()) return {};

  fs::path backup = user_ini;
  backup += path_from_utf8(".bak_" + stamp);
  // The copy must come before the write below, while the file still has its old content; if
  // copying throws, the write is never reached.
  copy_replacing(user_ini, backup);

  // Only the lines are exchanged; the mark, the line break and the final break stay those of the
  // user's file.
  user.lines = std::move(merged.lines);
  write_file_atomic(user_ini, join_ini_lines(user, merged.appended_section));
  return merged.added;
}

}  // namespace zelmo::installer
