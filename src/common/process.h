// Starts other programs from argument lists, never through a shell, without
// waiting for them; splits and quotes command lines by each platform's rules.
// Used by the opening and tool methods; blocks only for the spawn; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"

namespace zelmo {

// Splits a command line into arguments.
// windows: the rules programs use for their own command line (blanks separate;
//   "..." groups; "" inside quotes is one quote; backslashes are literal
//   except before a quote, where 2n give n and keep the quote's meaning and
//   2n+1 give n and a literal quote).
// posix: the shell's word rules without any expansion ('...' literal; "..."
//   with \ escaping " \ $ `; a backslash outside quotes escapes the next
//   character).
std::vector<std::string> split_command_line(std::string_view line, PathStyle style);

// One argument quoted so that the Windows rules above read it back unchanged;
// an argument without blanks or quotes stays as written.
std::string quote_windows_arg(std::string_view arg);

// The arguments joined into one Windows command line, each quoted as needed.
std::string windows_command_line(const std::vector<std::string>& args);

// Starts `args` (program first; a bare name is looked up on PATH) in the
// working folder `cwd` (the caller's own when empty) and does not wait for it.
// `no_window` keeps a console program from showing a window (Windows only).
// Answers "" once the program runs, or the system's error text.
std::string start_process(const std::vector<std::string>& args, const std::string& cwd,
                          bool no_window = false);

// Starts a whole command line as Windows hands it to the program; elsewhere
// the line is split by the POSIX rules first. Answers as start_process.
std::string start_command_line(const std::string& line, const std::string& cwd,
                               bool no_window = false);

// Runs `args` like start_process, its output discarded, and waits at most
// `seconds` for it to end. Answers its exit status; nothing when it could not
// start, did not end normally, or was still running at the limit (it is then
// ended).
std::optional<int> run_and_wait(const std::vector<std::string>& args, const std::string& cwd,
                                double seconds, bool no_window = false);

}  // namespace zelmo
