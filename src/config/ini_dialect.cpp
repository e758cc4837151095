/*
 * Turns settings text into sections of keys and values, and words the complaint when lines made no
 * sense. parse_ini walks the lines once, remembering the section and the value that are open, and
 * files each value as a list of pieces beside the indexes of its entry. A second pass joins the
 * pieces and stores them, so a repeated key ends with its last value. Text before the first head
 * ends the parse at once, while an unreadable line after it is noted and skipped.
 */
#include "config/ini_dialect.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/lines.h"
#include "common/text.h"

namespace zelmo {
namespace {

// Counts characters, so a tab weighs the same as one space.
size_t indent_of(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // A line of nothing but blanks never continues anything.
  return i;
}

// "[name]": the name runs to the last "]" of the trimmed line's head part.
std::optional<std::string> section_head(std::string_view trimmed) {
  if (trimmed.size() < 3 || trimmed.front() != '[') return std::nullopt;
  // The last bracket wins: "[a]b] x" names the section "a]b" and the " x" is dropped. "[]x" has no
  // name and is not a head.
  size_t close = trimmed.rfind(']');
  if (close == std::string_view::npos || close < 2) return std::nullopt;
  return std::string(trimmed.substr(1, close - 1));
}

bool is_comment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

}  // namespace

const IniEntry* IniSection::find(std::string_view key) const {
  for (const IniEntry& e : entries)
    if (e.key == key) return &e;
  return nullptr;
}

const IniSection* IniParse::section(std::string_view name) const {
  for (const IniSection& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

IniParse parse_ini(std::string_view text) {
  IniParse out;
  bool in_section = false;
  // Each key line starts a value of one or more pieces; blank lines inside a
  // continued value are kept as empty pieces, trailing ones are dropped when
  // the value is joined.
  struct Slot {
    // Indexes, not pointers: both vectors grow while parsing and may move their elements.
    size_t section;
    size_t entry;
  };
  std::vector<std::pair<Slot, std::vector<std::string>>> values;
  // The value that indented lines continue; NO_VALUE when none.
  constexpr size_t NO_VALUE = std::numeric_limits<size_t>::max();
  size_t value_index = NO_VALUE;
  size_t indent_level = std::numeric_limits<size_t>::max();

  auto find_or_add_section = [&](const std::string& name) -> size_t {
    for (size_t i = 0; i < out.sections.size(); ++i)
      if (out.sections[i].name == name) return i;
    out.sections.push_back(IniSection{name, {}});
    return out.sections.size() - 1;
  };
  size_t current_index = 0;

  int number = 0;
  for (const std::string& raw : split_lines(text)) {
    ++number;
    std::string trimmed = trim(raw);
    // Tested before continuation, so an indented comment inside a long value is left out without
    // ending that value.
    if (trimmed.empty() || is_comment(trimmed)) {
      if (trimmed.empty() && value_index != NO_VALUE) values[value_index].second.emplace_back();
      continue;
    }
    size_t indent = indent_of(raw);
    // Tested before heads and keys: under "a = 1", a deeper line "b = 2" is not a key but the
    // second line of a's value.
    if (in_section && value_index != NO_VALUE && indent > indent_level) {
      values[value_index].second.push_back(trimmed);
      continue;
    }
    indent_level = indent;
    if (auto head = section_head(trimmed)) {
      current_index = find_or_add_section(*head);
      in_section = true;
      value_index = NO_VALUE;
      continue;
    }
    if (!in_section) {
      out.missing_section_head = true;
      out.first_orphan = IniBadLine{number, raw};
      out.sections.clear();
      return out;
    }
    // The first of either sign splits the line, so the value may hold both: "dir = C:/x" gives
    // "C:/x".
    size_t sep = trimmed.find_first_of("=:");
    std::string key = sep == std::string::npos ? std::string() : trim(trimmed.substr(0, sep));
    if (key.empty()) {
      out.bad_lines.push_back(IniBadLine{number, raw});
      // Closes the value above, so that deeper lines after a bad one are not added to it.
      value_index = NO_VALUE;
      continue;
    }
    std::string value = trim(std::string_view(trimmed).substr(sep + 1));
    auto& entries = out.sections[current_index].entries;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const IniEntry& e) { return e.key == key; });
    size_t entry_index;
    if (it == entries.end()) {
      entries.push_back(IniEntry{key, {}});
      entry_index = entries.size() - 1;
    } else {
      entry_index = static_cast<size_t>(it - entries.begin());
    }
    values.push_back({Slot{current_index, entry_index}, {value}});
    value_index = values.size() - 1;
  }
  // Later lines overwrite earlier values of the same key, in file order.
  for (auto& [slot, parts] : values) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) joined.push_back('\n');
      joined += parts[i];
    }
    // Pieces "a", "", "b", "" join to a, an empty line, b and a final break, which trim_right
    // removes.
    out.sections[slot.section].entries[slot.entry].value = trim_right(joined);
  }
  return out;
}

std::string describe_ini_problems(const IniParse& parse, std::string_view file_name) {
  std::string text(file_name);
  // The parse stopped before any section, so bad_lines is empty here and this one line is all
  // there is to report.
  if (parse.missing_section_head) {
    text += ": " + std::to_string(parse.first_orphan.number) +
            " 行目がどのセクションにも入っていません: '" + parse.first_orphan.text + "'";
    return text;
  }
  text += ": 解釈できない行があります";
  for (const IniBadLine& bad : parse.bad_lines)
    text += "\n\t[" + std::to_string(bad.number) + " 行目] '" + bad.text + "'";
  return text;
}

}  // namespace zelmo
