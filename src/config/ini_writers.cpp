/*
 * Edits the settings file as a list of text lines. Each writer takes the file's lock, loads and
 * splits the text, finds its place by section and key or by favourite path, changes one entry and
 * saves the whole list. The lock has to be taken before load, since a change saved by another edit
 * in between would otherwise be overwritten. Answers are strings throughout: empty for success,
 * otherwise the message.
 */
#include "config/ini_writers.h"

#include <vector>

#include "common/file_lock.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/settings.h"

namespace zelmo {
namespace {

const char* const ACCESS_HINT =
    "\n\n設定ファイルをサクラエディタなどで開いていませんか？\n"
    "開いていたら閉じてから、もう一度押してください。";

// A file that does not exist leaves both fields empty, so the writers go on and create it.
struct Loaded {
  std::string text;
  std::string error;  // set when the file could not be read or decoded
};

Loaded load(const AppContext& ctx) {
  Loaded out;
  try {
    auto bytes = read_file(ini_path(ctx));
    if (bytes) {
      std::string_view t = strip_bom(*bytes);
      // Text that is not UTF-8 stops the edit here, before anything is written back.
      if (!is_valid_utf8(t)) {
        out.error = path_to_utf8(ini_path(ctx)) + " は UTF-8 ではありません";
      } else {
        out.text = std::string(t);
      }
    }
  } catch (const FileError& e) {
    out.error = e.what();
  }
  return out;
}

bool is_comment_line(std::string_view line) {
  std::string t = trim(line);
  return !t.empty() && (t[0] == ';' || t[0] == '#');
}

bool is_blank(std::string_view line) { return trim(line).empty(); }

// A line break inside a written value would start a line of its own and could
// plant another key in the file; the value stays on its one line instead.
std::string one_line(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// The name comes back trimmed and in lower case, so "[ Window ]" answers "window" and callers must
// compare it with a name treated the same way.
std::optional<std::string> head_name(std::string_view line) {
  std::string t = trim(line);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
    return to_lower(trim(std::string_view(t).substr(1, t.size() - 2)));
  return std::nullopt;
}

size_t find_favorites_head(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (to_lower(trim(lines[i])) == "[favorites]") return i;
  return lines.size();
}

// The index after the last non-blank line of the section starting at `head`.
size_t section_insert_point(const std::vector<std::string>& lines, size_t head) {
  // The section runs to the next line that starts with "[", then steps back over blank lines so
  // the gap before the next head stays below the new line. Stopping at head + 1 keeps an insert
  // into an empty section under its head.
  size_t end = head + 1;
  while (end < lines.size() && !starts_with(trim(lines[end]), "[")) ++end;
  while (end > head + 1 && is_blank(lines[end - 1])) --end;
  return end;
}

std::string save(const AppContext& ctx, const std::vector<std::string>& lines,
                 std::string_view eol) {
  try {
    write_file_atomic(ini_path(ctx), join_lines(lines, eol));
  } catch (const FileError& e) {
    return ini_write_error(e);
  }
  return {};
}

}  // namespace

std::string ini_write_error(const FileError& error) {
  // write_ini_value cuts off this exact prefix, so the two texts have to change together.
  std::string text = std::string("ini に書けません: ") + error.what();
  if (error.access_denied()) text += ACCESS_HINT;
  return text;
}

std::string safe_favorite_name(std::string_view name) {
  // "=" and ":" would end the key early when the line is read, and a leading "[" would look like a
  // section head.
  std::string s = replace_all(name, "=", "＝");
  s = replace_all(s, ":", "：");
  s = replace_all(s, "[", "［");
  s = trim(one_line(s));
  return s.empty() ? "フォルダ" : s;
}

std::string write_ini_value(const AppContext& ctx, std::string_view section, std::string_view key,
                            std::string_view value) {
  const auto lock = lock_file_for_update(ini_path(ctx));
  Loaded file = load(ctx);
  if (!file.error.empty()) return file.error;
  const std::string eol = uses_crlf(file.text) ? "\r\n" : "\n";
  std::vector<std::string> lines = split_lines(file.text);
  const std::string wanted = to_lower(trim(section));
  const std::string new_line = trim(one_line(key)) + " = " + one_line(value);

  std::optional<size_t> head;
  bool replaced = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = head_name(lines[i])) {
      if (head) break;  // the next section after the wanted one
      if (*name == wanted) head = i;
      continue;
    }
    if (!head || is_comment_line(lines[i])) continue;
    // A "key: value" line is passed over; the new line then goes in below it and wins, as
    // parse_ini lets the later value stand.
    size_t eq = lines[i].find('=');
    if (eq == std::string::npos) continue;
    if (iequals(trim(std::string_view(lines[i]).substr(0, eq)), trim(key))) {
      lines[i] = new_line;
      replaced = true;
      break;
    }
  }
  if (!replaced) {
    if (!head) {
      lines.emplace_back();
      lines.push_back("[" + std::string(trim(section)) + "]");
      head = lines.size() - 1;
    }
    size_t at = section_insert_point(lines, *head);
    lines.insert(lines.begin() + static_cast<long>(at), new_line);
  }
  std::string err = save(ctx, lines, eol);
  const std::string prefix = "ini に書けません: ";
  return starts_with(err, prefix) ? err.substr(prefix.size()) : err;
}

std::string add_favorite_to_ini(const AppContext& ctx, std::string_view name,
                                std::string_view path) {
  const auto lock = lock_file_for_update(ini_path(ctx));
  Loaded file = load(ctx);
  if (!file.error.empty()) return "ini を読めません: " + file.error;
  std::vector<std::string> lines = split_lines(file.text);
  size_t head = find_favorites_head(lines);
  if (head == lines.size()) {
    lines.emplace_back();
    lines.emplace_back("[favorites]");
    head = lines.size() - 1;
  }
  size_t at = section_insert_point(lines, head);
  lines.insert(lines.begin() + static_cast<long>(at),
               safe_favorite_name(name) + " = " + one_line(path));
  // All lines get CR LF here, whatever the file used before.
  return save(ctx, lines, "\r\n");
}

std::string edit_favorite_in_ini(const AppContext& ctx, long long idx, std::string_view path,
                                 std::optional<std::string_view> new_name) {
  const auto lock = lock_file_for_update(ini_path(ctx));
  Loaded file = load(ctx);
  if (!file.error.empty()) return "ini を読めません: " + file.error;
  std::vector<std::string> lines = split_lines(file.text);
  size_t head = find_favorites_head(lines);
  if (head == lines.size()) return "設定ファイルに [favorites] がありません";

  struct Row {
    size_t line;
    std::string value;  // as written, trimmed
    std::string key;    // expanded path's comparison key
  };
  // Rows hold the lines with a separator and a value, in file order; idx is a position in this
  // list, not a line number.
  std::vector<Row> rows;
  for (size_t i = head + 1; i < lines.size() && !starts_with(trim(lines[i]), "["); ++i) {
    const std::string& line = lines[i];
    if (is_blank(line) || is_comment_line(line)) continue;
    size_t sep = line.find_first_of("=:");
    if (sep == std::string::npos) continue;
    std::string value = trim(std::string_view(line).substr(sep + 1));
    if (value.empty()) continue;
    // Expanded so that a line written as "~/Documents" matches the full path; the path argument is
    // not expanded here and has to arrive that way.
    rows.push_back({i, value, compare_key(expand(ctx, value), NATIVE_PATH_STYLE)});
  }

  const std::string wanted = compare_key(path, NATIVE_PATH_STYLE);
  const Row* row = nullptr;
  // The position counts only while its row still has the wanted path. It also tells apart two
  // favourites for one folder, where the search below would take the first.
  if (idx >= 0 && static_cast<size_t>(idx) < rows.size() && rows[idx].key == wanted) {
    row = &rows[idx];
  } else {
    for (const Row& r : rows)
      if (r.key == wanted) {
        row = &r;
        break;
      }
  }
  if (!row)
    return "設定ファイルにこのフォルダの行が見つかりません（ほかで書き換えられた？）\n"
           "［設定を読み直す］を押してから、もう一度どうぞ";

  if (new_name) {
    // The value goes back as written, so a "~" or a variable in it survives the rename.
    lines[row->line] = safe_favorite_name(*new_name) + " = " + row->value;
  } else {
    lines.erase(lines.begin() + static_cast<long>(row->line));
  }
  return save(ctx, lines, "\r\n");
}

}  // namespace zelmo
