// Parser of the settings-file dialect shared by every settings file of the
// program: "[section]" heads, "key = value" or "key: value" lines without
// end-of-line comments, ";" and "#" comment lines, values continued on lines
// indented deeper than their key, repeated sections merged and a repeated key
// taking the later value at the earlier key's place.
// Pure function of the text; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

struct IniEntry {
  std::string key;    // as written, trimmed
  std::string value;  // trimmed; continuation lines joined by "\n"
};

struct IniSection {
  std::string name;  // the text between the brackets, as written
  std::vector<IniEntry> entries;

  const IniEntry* find(std::string_view key) const;
};

struct IniBadLine {
  int number;  // from 1
  std::string text;
};

struct IniParse {
  std::vector<IniSection> sections;
  // Lines that were none of the known kinds; everything else still applies.
  std::vector<IniBadLine> bad_lines;
  // Set when a key came before the first section head: nothing applies then.
  bool missing_section_head = false;
  IniBadLine first_orphan{0, {}};

  const IniSection* section(std::string_view name) const;
};

// Parses decoded text (UTF-8 without byte-order mark).
IniParse parse_ini(std::string_view text);

// The error text for a parse that was not clean, naming the file and lines.
std::string describe_ini_problems(const IniParse& parse, std::string_view file_name);

}  // namespace zelmo
