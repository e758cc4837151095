// Painting a real top-level window's title bar through the desktop window
// manager: the calls are made whatever the system answers to them, and a
// window that is gone is reported instead.
#include <windows.h>
#include <gtest/gtest.h>

#include "web/win/dwm_title_bar.h"

namespace zelmo {
namespace {

TEST(DwmTitleBar, PaintsALiveWindowAndReportsAGoneOne) {
  HWND window = CreateWindowExW(0, L"STATIC", L"ゼルモ", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr) << GetLastError();
  for (const TitlePaint& paint : {TitlePaint{0x8C8C8C, 0x000000}, TitlePaint{}})
    EXPECT_EQ(paint_dwm_title(window, paint), "");
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_NE(paint_dwm_title(window, TitlePaint{0x000000, 0xFFFFFF}), "");
  EXPECT_NE(paint_dwm_title(nullptr, TitlePaint{}), "");
}

}  // namespace
}  // namespace zelmo
