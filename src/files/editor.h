// The text editor: the configured `editor`, else the platform's own, started on
// files for the page, the settings file and search hits. Any thread; blocks
// only while the editor starts, never for the editor itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "config/settings.h"

namespace zelmo {

// The expanded `editor` setting when it names an existing file, otherwise
// what `fallback` answers (asked only then: it may query the desktop).
std::string choose_editor(std::string_view expanded, bool is_existing_file,
                          const std::function<std::string()>& fallback);

// The editor to use: a program, or (Linux) the desktop entry of the default
// application for plain text ("" when the desktop has none).
std::string editor_exe(const AppContext& ctx, const Settings& settings);

// Starts the editor with each path as one argument, in order. Answers "" or
// "{editor} を起動できません: {error}".
std::string open_in_editor(const AppContext& ctx, const std::vector<std::string>& paths);

// Hands the settings file to the editor; "ini がありません" when it does not exist.
std::string open_ini(const AppContext& ctx);

// Platform part.

// "notepad.exe" on Windows; the default plain-text application's desktop
// entry on Linux, or "".
std::string default_editor();

// Starts `editor` (as editor_exe answers it) on `paths`; answers "" or the
// message above.
std::string start_editor(const std::string& editor, const std::vector<std::string>& paths);

// "{editor} を起動できません: {error}".
std::string editor_failed_message(std::string_view editor, std::string_view error);

}  // namespace zelmo
