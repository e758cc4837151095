/*
 * Finds the running program's file and its folder, falling back to the current directory when the
 * path cannot be read.
 */
#include <windows.h>

#include <filesystem>
#include <vector>

#include "common/app_context.h"

namespace zelmo {

std::filesystem::path executable_path() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result that fills the buffer was cut short, so 260 characters grow to 520 and so on.
    if (n < buf.size()) return std::filesystem::path(std::wstring(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

std::filesystem::path executable_folder() {
  std::filesystem::path exe = executable_path();
  if (exe.empty()) return std::filesystem::current_path();
  return exe.parent_path();
}

}  // namespace zelmo
