// The title bar's colours on Windows 11: the desktop window manager paints a
// top-level window's caption and caption text in the colours given, or in
// the system's own with TITLE_COLOR_DEFAULT. For the window that shows the
// page; callable from any thread (the attributes belong to the window).
#pragma once

#include <windows.h>

#include <string>

#include "web/web_window.h"

namespace zelmo {

// Sets the window attributes 35 (DWMWA_CAPTION_COLOR) and then 36
// (DWMWA_TEXT_COLOR), each a 4-byte value. What the window manager answers
// is not looked at: systems before Windows 11 refuse these attributes, and
// their title bars simply stay as they are. Answers "" or, when the calls
// cannot be made at all (the window is gone), why.
std::string paint_dwm_title(HWND window, const TitlePaint& paint);

}  // namespace zelmo
