/*
 * Checks that a window handle is still live, then hands its two title colours to the desktop
 * window manager.
 */
#include <dwmapi.h>

#include "common/windows_error.h"
#include "web/win/dwm_title_bar.h"

namespace zelmo {
namespace {

constexpr DWORD CAPTION_COLOR = 35;
constexpr DWORD TEXT_COLOR = 36;

}  // namespace

std::string paint_dwm_title(HWND window, const TitlePaint& paint) {
  if (!window || !IsWindow(window)) return windows_error_text(ERROR_INVALID_WINDOW_HANDLE);
  // Local DWORD copies give the calls an address and a size of exactly four bytes.
  const DWORD caption = paint.caption;
  const DWORD text = paint.text;
  (void)DwmSetWindowAttribute(window, CAPTION_COLOR, &caption, sizeof caption);
  (void)DwmSetWindowAttribute(window, TEXT_COLOR, &text, sizeof text);
  return "";
}

}  // namespace zelmo
