// Start-up on Windows. This build has no web view window: it always serves
// the page over loopback, with a window's thread of its own for the
// clipboard and the file dialogs.
#include <windows.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/startup.h"
#include "app/startup_platform.h"
#include "app/version.h"
#include "common/text.h"
#include "common/wide_text.h"
#include "common/windows_error.h"
#include "web/win/win_ui_thread.h"

namespace zelmo {

namespace {

const char* const FAILURE_TITLE = "ゼルモ — 起動できません";

// A console on the other end of `which` (STD_OUTPUT_HANDLE…), rather than a
// pipe or a file that a parent process reads.
bool is_console(DWORD which) {
  DWORD mode = 0;
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// A desktop that a message box can appear on: the process's window station
// is the interactive one (a service's is not).
bool has_visible_desktop() {
  USEROBJECTFLAGS flags{};
  HWINSTA station = GetProcessWindowStation();
  return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE);
}

// Text on standard error: wide to a console, which would show UTF-8 bytes in
// its own code page, and UTF-8 to a pipe or a file.
void write_stderr(const std::string& text) {
  if (is_console(STD_ERROR_HANDLE)) {
    const std::wstring wide = to_wide(text);
    DWORD written = 0;
    if (WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                      &written, nullptr))
      return;
  }
  (void)std::fwrite(text.data(), 1, text.size(), stderr);
  (void)std::fflush(stderr);
}

// A parent ending us (Ctrl+C, Ctrl+Break, its console closing, the session
// ending): the process ends at once, like a closed window, after what is
// buffered for standard output has gone out. The log is written entry by
// entry, so nothing else is left to flush.
BOOL WINAPI on_console_event(DWORD) {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  std::_Exit(0);
}

class WinStartup : public StartupPlatform {
 public:
  void set_app_id(const AppContext& ctx) override {
    const HRESULT hr = SetCurrentProcessExplicitAppUserModelID(to_wide(APP_ID).c_str());
    if (FAILED(hr))
      ctx.log("[icon] AppUserModelID を設定できません: " +
              windows_error_text(static_cast<unsigned long>(hr)));
  }

  UiThread* prepare_ui(const AppContext& ctx) override {
    // Without it the server still serves; only the clipboard and the
    // dialogs answer that there is no screen, as they do without a display.
    try {
      ui_ = WinUiThread::start();
    } catch (const std::exception& e) {
      ctx.log(std::string("[ui] 画面のスレッドを用意できません: ") + e.what());
    }
    return ui_.get();
  }

  bool wants_window(const AppContext& ctx, bool serve) override {
    if (!serve) ctx.log("[serve] この版には窓がないため、ブラウザー向けにページを配信します");
    return false;
  }

  std::unique_ptr<WebWindow> create_window(const AppContext&, const Bridge&,
                                           const WindowSpec&) override {
    throw std::runtime_error("この版には窓がありません");
  }

  [[noreturn]] void run() override {
    if (!SetConsoleCtrlHandler(on_console_event, TRUE))
      write_stderr("zelmo: the console's end events cannot be caught: " +
                   windows_error_text(GetLastError()) + "\n");
    // The server and the window's thread run on threads of their own until
    // the process is ended.
    for (;;) Sleep(INFINITE);
  }

  // A message box on the desktop; standard error when a parent reads our
  // output (a test, a script) or there is no desktop, or the box failed.
  void show_failure(const std::string& report) override {
    const std::string tail = last_characters(report, 1500);
    const bool attended = is_console(STD_OUTPUT_HANDLE) && is_console(STD_ERROR_HANDLE);
    if (attended && has_visible_desktop() &&
        MessageBoxW(nullptr, to_wide(tail).c_str(), to_wide(FAILURE_TITLE).c_str(),
                    MB_OK | MB_ICONERROR) != 0)
      return;
    write_stderr(std::string(FAILURE_TITLE) + "\n" + tail + "\n");
  }

 private:
  std::unique_ptr<WinUiThread> ui_;
};

}  // namespace

int run_zelmo(const std::vector<std::string>& argv) {
  WinStartup platform;
  return run_startup(argv, platform);
}

}  // namespace zelmo
