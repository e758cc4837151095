// Painting a real window's title bar through the desktop window manager:
// the calls are made whatever the system answers to them, and a window that
// is gone is reported instead.
#include <windows.h>
#include <gtest/gtest.h>

#include "web/win/dwm_title_bar.h"

namespace zelmo {
namespace {

TEST(DwmTitleBar, PaintsALiveWindowAndReportsAGoneOne) {
  // A message-only window exists without a display too (the tests' Wine has
  // none); the window manager declines to paint it, which is not looked at.
  HWND window = CreateWindowExW(0, L"STATIC", L"ゼルモ", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr) << GetLastError();
  for (const TitlePaint& paint : {TitlePaint{0x8C8C8C, 0x000000}, TitlePaint{}})
    EXPECT_EQ(paint_dwm_title(window, paint), "");
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_NE(paint_dwm_title(window, TitlePaint{0x000000, 0xFFFFFF}), "");
  EXPECT_NE(paint_dwm_title(nullptr, TitlePaint{}), "");
}

}  // namespace
}  // namespace zelmo
