// ShellExecuteW on a fresh thread that enters a single-threaded apartment, so
// the call never depends on the COM state of the calling bridge thread and a
// hanging shell extension only costs that thread. Programs and installers go
// to Explorer, which starts them the way a double click there would.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/environment.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/text.h"
#include "common/windows_error.h"
#include "files/shell_open.h"

namespace zelmo {
namespace {

struct Execute {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::intptr_t code = 0;
};

std::wstring wide(std::string_view s) {
  const std::u16string w = to_utf16(s);
  return std::wstring(w.begin(), w.end());
}

}  // namespace

std::string shell_open(const std::string& path, double wait_sec) {
  if (runs_via_explorer(path) &&
      start_process({explorer_exe(env_value("WINDIR")), path}, "").empty())
    return "";

  auto call = std::make_shared<Execute>();
  std::thread([call, path] {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring file = wide(path);
    const std::wstring folder = wide(parent_of(path, PathStyle::windows));
    HINSTANCE h = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr,
                                folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    if (SUCCEEDED(hr)) CoUninitialize();
    std::lock_guard lock(call->m);
    call->code = reinterpret_cast<std::intptr_t>(h);
    call->done = true;
    call->cv.notify_all();
  }).detach();

  std::intptr_t code;
  {
    std::unique_lock lock(call->m);
    if (!call->cv.wait_for(lock, std::chrono::duration<double>(wait_sec),
                           [&] { return call->done; }))
      return "";  // the shell is still at it: the opening counts as under way
    code = call->code;
  }
  if (shell_execute_succeeded(code)) return "";

  std::string error = "パスに \" が含まれています";
  if (auto line = start_fallback_command_line(path)) {
    error = start_command_line(*line, "", /*no_window=*/true);
    if (error.empty()) return "";
  }
  return open_failed_message("ShellExecute=" + std::to_string(code), error);
}

}  // namespace zelmo
