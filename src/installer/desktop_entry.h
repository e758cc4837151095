// The desktop entry that serves as a shortcut on Linux desktops: an
// application entry named ゼルモ that starts the installed program in its
// folder with its icon. Pure text; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo::installer {

// One argument of an Exec line: as written when it holds no reserved
// character, else in double quotes with " ` $ \ escaped; "%" doubled.
std::string desktop_exec_arg(std::string_view arg);

// A value of the string type: backslash, line breaks and tabs escaped.
std::string desktop_string(std::string_view value);

// The whole entry, ending with a line break.
std::string desktop_entry_text(std::string_view name, std::string_view target,
                               std::string_view workdir, std::string_view icon);

}  // namespace zelmo::installer
