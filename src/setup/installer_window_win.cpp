// The installer's window on Windows. The Windows program has no embedded web
// view yet, so the window mode says so in a message box and the silent mode
// is the way to install there; the message box and the desktop's metrics are
// the system's own.
#include <windows.h>

#include <iostream>

#include "common/text.h"
#include "installer/installer_names.h"
#include "setup/installer_window.h"

namespace zelmo::setup {

void message_box(const std::string& text, const std::string& title) {
  const std::u16string wtext = to_utf16(text);
  const std::u16string wtitle = to_utf16(title);
  if (MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wtext.c_str()),
                  reinterpret_cast<const wchar_t*>(wtitle.c_str()),
                  MB_OK | MB_ICONEXCLAMATION) == 0)
    std::cout << text << std::endl;
}

std::optional<DesktopMetrics> desktop_metrics() {
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return std::nullopt;
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  if (sw <= 0 || sh <= 0) return std::nullopt;
  UINT dpi = 0;
  using GetDpiForSystemFn = UINT(WINAPI*)();
  if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
    auto fn = reinterpret_cast<GetDpiForSystemFn>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForSystem")));
    if (fn) dpi = fn();
  }
  if (dpi == 0) {
    if (HDC dc = GetDC(nullptr)) {
      const int d = GetDeviceCaps(dc, LOGPIXELSX);
      if (d > 0) dpi = static_cast<UINT>(d);
      ReleaseDC(nullptr, dc);
    }
  }
  if (dpi == 0) dpi = 96;
  DesktopMetrics out;
  out.left = work.left;
  out.top = work.top;
  out.right = work.right;
  out.bottom = work.bottom;
  out.screen_width = sw;
  out.screen_height = sh;
  out.dpi = static_cast<int>(dpi);
  return out;
}

int run_installer_window(const InstallerPaths& paths, const json& config, InstallOperation,
                         UninstallOperation) {
  const std::string app = config.value("app", std::string(installer::APP_NAME));
  const std::string title = app + " セットアップ";
  if (!find_html(paths)) {
    message_box(no_page_message(), title);
    return 1;
  }
  message_box(no_component_message("この版のインストーラには、画面を出す部品（WebView2）が"
                                   "組み込まれていません。/s を付けて起動すると、画面なしで"
                                   "インストールできます。"),
              title);
  return 1;
}

}  // namespace zelmo::setup
