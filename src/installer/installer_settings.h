// The installer's own settings file (the installer's name with ".ini", beside
// it, section [settings]) and the preparation of a target folder's text.
// A missing or unreadable file leaves every default. Pure apart from reading
// the file and the environment; any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelmo::installer {

struct InstallerSettings {
  std::string install_dir;  // as written, variables unexpanded
  bool desktop_shortcut = true;
  bool startmenu_shortcut = true;
  bool autostart = false;
  bool keep_settings = true;
};

// "1", "true", "yes", "on" or "はい", trimmed and in any case.
bool as_bool(std::string_view value);

// The settings of the file `path`; defaults for what it does not say, and
// all defaults when it is missing or cannot be read or parsed.
InstallerSettings load_installer_settings(const std::filesystem::path& path);

// The install's and uninstall's reading of a typed target: variables
// replaced, then blanks trimmed, then double quotes at both ends removed.
std::string prepare_target(std::string_view typed);

// The window's reading of a typed target: blanks trimmed, double quotes at
// both ends removed, then variables replaced.
std::string prepare_window_target(std::string_view typed);

// The folder text in lower case with one kind of separator, for comparing
// two spellings of the same folder.
std::string folder_key(std::string_view path);

}  // namespace zelmo::installer
