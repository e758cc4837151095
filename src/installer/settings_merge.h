// The merge of new settings keys into the user's settings file: keys that the
// distributed copy has and the user's file lacks are added, with the comment
// lines above them, to the sections named; every line of the user's file
// keeps its text and place. Works on lines, never on parsed values.
// Called by the install; blocking file I/O, any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo::installer {

// A settings file as lines: the byte-order mark, the file's one line break
// ("\r\n" when it holds CR LF anywhere, else "\n") and whether the text ends
// with a line break.
struct IniLines {
  std::vector<std::string> lines;
  bool bom = false;
  std::string eol = "\n";
  bool final_break = false;
};

// Splits file bytes; nothing when they are not UTF-8.
std::optional<IniLines> split_ini_bytes(std::string_view bytes);
// Reads and splits a file; throws std::runtime_error when it cannot be read
// or is not UTF-8.
IniLines read_lines(const std::filesystem::path& path);
// The bytes of the lines as the file had them.
std::string join_ini_lines(const IniLines& file, bool force_final_break);

// "[name]" (blanks around allowed): the name, trimmed, in lower case.
std::optional<std::string> ini_section(std::string_view line);
// "key = value" or "key: value" (not a comment or section line): the key,
// trimmed, in lower case.
std::optional<std::string> ini_key(std::string_view line);

// The user's lines with the distributed file's missing keys of `sections`
// added, and the "section.key" texts added in order. Pure.
struct MergedLines {
  std::vector<std::string> lines;
  bool appended_section = false;
  std::vector<std::string> added;
};
MergedLines merge_lines(const std::vector<std::string>& dist, const std::vector<std::string>& user,
                        const std::vector<std::string>& sections);

// Merges into `user_ini` in place and answers the "section.key" texts added.
// When something is added, a copy of the user's file as it was is kept
// beside it first, named with ".bak_" and `stamp` (YYYYmmdd_HHMMSS). Nothing
// is written when nothing is missing. Throws std::runtime_error with the
// failure's text; the user's file is then as it was.
std::vector<std::string> merge_new_keys(const std::filesystem::path& dist_ini,
                                        const std::filesystem::path& user_ini,
                                        const std::vector<std::string>& sections,
                                        const std::string& stamp);

}  // namespace zelmo::installer
