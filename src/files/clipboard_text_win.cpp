// The system's `clip` command: it takes UTF-16LE text on standard input
// (without a byte-order mark, which it would put on the clipboard too) and
// owns the clipboard itself, so no window of ours is involved. Started
// without a console window; we wait until it has ended.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "common/text.h"
#include "common/windows_error.h"
#include "common/windows_handle.h"
#include "files/clipboard_text.h"

namespace zelmo {
namespace {

[[noreturn]] void fail(const char* what, DWORD code) {
  throw std::runtime_error(std::string(what) + ": " + windows_error_text(code));
}

}  // namespace

void clipboard_put_text(const std::string& text, UiQueue*) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    fail("clip を起動できません", GetLastError());
  WindowsHandle input(read_end), output(write_end);
  // Only the reading end goes to clip: with ours inherited too, its input
  // would never end.
  if (!SetHandleInformation(output.h, HANDLE_FLAG_INHERIT, 0))
    fail("clip を起動できません", GetLastError());

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input.h;
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring line = L"clip.exe";
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &start, &process))
    fail("clip を起動できません", GetLastError());
  WindowsHandle process_handle(process.hProcess), thread_handle(process.hThread);
  CloseHandle(input.h);
  input.h = INVALID_HANDLE_VALUE;

  const std::u16string wide = to_utf16(text);
  const char* bytes = reinterpret_cast<const char*>(wide.data());
  std::size_t left = wide.size() * sizeof(char16_t);
  bool written = true;
  DWORD write_error = 0;
  while (left > 0) {
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(left > 65536 ? 65536 : left);
    if (!WriteFile(output.h, bytes, chunk, &done, nullptr)) {
      written = false;
      write_error = GetLastError();
      break;
    }
    bytes += done;
    left -= done;
  }
  CloseHandle(output.h);
  output.h = INVALID_HANDLE_VALUE;

  if (WaitForSingleObject(process_handle.h, INFINITE) != WAIT_OBJECT_0)
    fail("clip の終わりを待てません", GetLastError());
  DWORD code = 1;
  if (!GetExitCodeProcess(process_handle.h, &code))
    fail("clip の結果が分かりません", GetLastError());
  if (!written) fail("clip に書けません", write_error);
  if (code != 0)
    throw std::runtime_error("clip が失敗しました（終了コード " + std::to_string(code) + "）");
}

}  // namespace zelmo
