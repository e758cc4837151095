// Opens a path with the program the desktop associates with it (file list,
// exported workbooks, search hits). Any thread; waits at most `wait_sec` for
// the desktop's answer, then counts the opening as under way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// How long the desktop may take to say whether it opened the item.
inline constexpr double SHELL_OPEN_WAIT_SEC = 10.0;

// Opens `path` (used as given) with its associated program. Answers "" when
// it was opened or is still being opened, otherwise a message for the user.
// An executable file is never run by us: the desktop's own rule for its type
// decides what happens to it.
std::string shell_open(const std::string& path, double wait_sec = SHELL_OPEN_WAIT_SEC);

// Hands a web address (http, https or file URL, used as given) to the
// desktop's handler for it, the default browser. Answers "" when it was
// handed over or is still being handed over, otherwise the error's text.
std::string open_web_address(const std::string& url, double wait_sec = SHELL_OPEN_WAIT_SEC);

// The answer when the desktop has no application for the item's type; the
// page recognises it and offers the text editor instead.
inline constexpr const char* NO_APPLICATION_MESSAGE =
    "開けませんでした（この種類のファイルを開くアプリがありません）";

// "開けませんでした（{first} / {second}）": both ways of opening failed.
std::string open_failed_message(std::string_view first, std::string_view second);

// Windows rules, kept here so they are checked on every host.

// True for the extensions Windows hands to Explorer rather than to the
// shell's open verb: ".bat", ".cmd", ".exe", ".msi", in any case.
bool runs_via_explorer(std::string_view path);

// explorer.exe in the Windows folder (WINDIR, "C:\Windows" when unset).
std::string explorer_exe(const std::optional<std::string>& windir);

// ShellExecuteW reports success with a value above 32.
constexpr bool shell_execute_succeeded(std::intptr_t code) { return code > 32; }

// The command interpreter's start command for `path`, the path always in
// quotes so that "&", "|" or "^" in a name stay part of the name; nothing when
// the path holds a quote (no Windows name can, and it would end the quoting).
std::optional<std::string> start_fallback_command_line(std::string_view path);

}  // namespace zelmo
