// Opening a terminal (the command prompt on Windows) in a folder, for the
// page's "open here" command. Answers as soon as the terminal was started;
// blocks only while starting it. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// Answers "" or the system's error text.
std::string reveal_terminal(const std::string& folder);

// Linux: the terminals to try, in order: $TERMINAL (when set), the desktop's
// x-terminal-emulator, then the common terminals of the desktops.
std::vector<std::string> terminal_candidates(const std::optional<std::string>& terminal_env);

// Windows: cmd /c start "" cmd /k cd /d "folder", the folder always quoted so
// "&" or "|" in a name stay part of it; nothing when the folder holds a quote
// (no Windows name can, and it would end the quoting).
std::optional<std::string> terminal_command_line(std::string_view folder);

}  // namespace zelmo
