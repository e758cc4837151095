// ShellExecuteW on a fresh thread that enters a single-threaded apartment, so
// the call never depends on the COM state of the calling bridge thread and a
// hanging shell extension only costs that thread. Programs and installers go
// to Explorer, which starts them the way a double click there would.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>

#include "common/deadline.h"
#include "common/environment.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/text.h"
#include "common/wide_text.h"
#include "common/windows_error.h"
#include "files/shell_open.h"

namespace zelmo {

std::string shell_open(const std::string& path, double wait_sec) {
  if (runs_via_explorer(path) &&
      start_process({explorer_exe(env_value("WINDIR")), path}, "").empty())
    return "";

  const std::optional<std::intptr_t> result = run_with_limit<std::intptr_t>(
      [path] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::wstring file = to_wide(path);
        const std::wstring folder = to_wide(parent_of(path, PathStyle::windows));
        HINSTANCE h = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr,
                                    folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
        if (SUCCEEDED(hr)) CoUninitialize();
        return reinterpret_cast<std::intptr_t>(h);
      },
      wait_sec);
  if (!result) return "";  // the shell is still at it: the opening counts as under way
  const std::intptr_t code = *result;
  if (shell_execute_succeeded(code)) return "";

  std::string error = "パスに \" が含まれています";
  if (auto line = start_fallback_command_line(path)) {
    error = start_command_line(*line, "", /*no_window=*/true);
    if (error.empty()) return "";
  }
  return open_failed_message("ShellExecute=" + std::to_string(code), error);
}

std::string open_web_address(const std::string& url, double wait_sec) {
  const std::optional<std::intptr_t> result = run_with_limit<std::intptr_t>(
      [url] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::wstring target = to_wide(url);
        HINSTANCE h =
            ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (SUCCEEDED(hr)) CoUninitialize();
        return reinterpret_cast<std::intptr_t>(h);
      },
      wait_sec);
  if (!result || shell_execute_succeeded(*result)) return "";
  return "ShellExecute=" + std::to_string(*result);
}

}  // namespace zelmo
