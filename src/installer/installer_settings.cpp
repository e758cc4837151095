/*
 * Turns the installer's INI file into options and typed folder text into usable or comparable
 * paths. Defaults are set first, and the file overrides them only after it has been read, decoded
 * and parsed without a complaint. Folder values stay unexpanded until one of the prepare functions
 * handles them.
 */
#include "installer/installer_settings.h"

#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/ini_dialect.h"
#include "installer/installer_platform.h"

namespace zelmo::installer {

// Any other text, even empty or misspelled, is false, so "desktop_shortcut=ture" turns off an
// option that is on by default.
bool as_bool(std::string_view value) {
  const std::string v = to_lower(trim(value));
  return v == "1" || v == "true" || v == "yes" || v == "on" || v == "はい";
}

InstallerSettings load_installer_settings(const std::filesystem::path& path) {
  InstallerSettings out;
  // Set before reading, so every early return still carries a target folder.
  out.install_dir = std::string(default_install_dir());
  std::optional<std::string> bytes;
  try {
    bytes = read_file(path);
  } catch (const FileError&) {
    return out;
  }
  if (!bytes) return out;
  const std::string_view text = strip_bom(*bytes);
  if (!is_valid_utf8(text)) return out;
  const IniParse parse = parse_ini(text);
  // A file that is not clean INI counts as no file, not as half of one.
  if (parse.missing_section_head || !parse.bad_lines.empty()) return out;
  for (const IniSection& section : parse.sections) {
    if (!iequals(trim(section.name), "settings")) continue;
    for (const IniEntry& e : section.entries) {
      const std::string key = to_lower(e.key);
      if (key == "install_dir")
        out.install_dir = e.value;
      else if (key == "desktop_shortcut")
        out.desktop_shortcut = as_bool(e.value);
      else if (key == "startmenu_shortcut")
        out.startmenu_shortcut = as_bool(e.value);
      else if (key == "autostart")
        out.autostart = as_bool(e.value);
      else if (key == "keep_settings")
        out.keep_settings = as_bool(e.value);
    }
  }
  return out;
}

namespace {

// Strips whole runs of quotes: ""ab"" gives ab, and text of quotes alone gives an empty string.
std::string unquote(std::string s) {
  const size_t first = s.find_first_not_of('"');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of('"') - first + 1);
}

}  // namespace

// Expanding first means blanks and quotes at the ends that come from a variable's value are
// removed too; prepare_window_target keeps them.
std::string prepare_target(std::string_view typed) {
  return unquote(trim(expand_variables(typed)));
}

std::string prepare_window_target(std::string_view typed) {
  return expand_variables(unquote(trim(typed)));
}

// "C:\Tools\" becomes "c:/tools", while a lone "/" keeps its slash.
std::string folder_key(std::string_view path) {
  std::string out = to_lower(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace zelmo::installer
