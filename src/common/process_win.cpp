// CreateProcessW takes one command line; the program rebuilds its arguments
// from it, so every argument is quoted by the rules the program reads back.
#include <windows.h>

#include "common/process.h"
#include "common/text.h"
#include "common/windows_error.h"

namespace zelmo {

namespace {

// Starts the command line; the failure's code, or 0 with `pi` filled.
DWORD create_process(const std::string& line, const std::string& cwd, bool no_window,
                     PROCESS_INFORMATION& pi) {
  std::u16string wline = to_utf16(line);
  std::u16string wcwd = to_utf16(cwd);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (no_window ? CREATE_NO_WINDOW : 0);
  // The command-line buffer must be writable: CreateProcessW may change it.
  if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(wline.data()), nullptr, nullptr, FALSE,
                      flags, nullptr,
                      cwd.empty() ? nullptr : reinterpret_cast<const wchar_t*>(wcwd.c_str()), &si,
                      &pi))
    return GetLastError();
  return 0;
}

}  // namespace

std::string start_command_line(const std::string& line, const std::string& cwd, bool no_window) {
  if (line.empty()) return "起動するプログラムがありません";
  PROCESS_INFORMATION pi{};
  if (const DWORD err = create_process(line, cwd, no_window, pi)) return windows_error_text(err);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return "";
}

std::string start_process(const std::vector<std::string>& args, const std::string& cwd,
                          bool no_window) {
  if (args.empty() || args.front().empty()) return "起動するプログラムがありません";
  return start_command_line(windows_command_line(args), cwd, no_window);
}

std::optional<int> run_and_wait(const std::vector<std::string>& args, const std::string& cwd,
                                double seconds, bool no_window) {
  if (args.empty() || args.front().empty()) return std::nullopt;
  PROCESS_INFORMATION pi{};
  if (create_process(windows_command_line(args), cwd, no_window, pi) != 0) return std::nullopt;
  CloseHandle(pi.hThread);
  const double ms = seconds * 1000.0;
  const DWORD wait = ms >= 4.0e9 ? INFINITE - 1 : static_cast<DWORD>(ms);
  std::optional<int> out;
  if (WaitForSingleObject(pi.hProcess, wait) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) out = static_cast<int>(code);
  } else {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hProcess);
  return out;
}

}  // namespace zelmo
