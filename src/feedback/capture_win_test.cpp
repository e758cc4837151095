// Capture with the real window and graphics interfaces: the whole virtual
// screen in screen mode, and a window of ours, drawn in one colour by
// itself, in window mode at the size of its visible frame. The tests' Wine
// runs without a display: there nothing can be read, and capture says so.
#include <windows.h>
#include <gtest/gtest.h>

#include "feedback/capture.h"
#include "support/wine.h"

namespace zelmo::feedback {
namespace {

TEST(CaptureWin, ScreenModeSpansTheVirtualScreen) {
  if (testing::under_wine()) {
    for (const char* mode : {"screen", "window"})
      EXPECT_EQ(capture(mode, nullptr),
                json({{"ok", false}, {"message", "画面を取り込めませんでした"}}))
          << mode;
    GTEST_SKIP() << "no display under the tests' Wine; Windows answers the whole virtual screen";
  }
  const json record = capture("screen", nullptr);
  ASSERT_TRUE(record["ok"]) << record.dump();
  EXPECT_EQ(record["width"], GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(record["height"], GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_EQ(record["data"].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
}

TEST(CaptureWin, WindowModeTakesOurLargestVisibleWindow) {
  if (testing::under_wine()) GTEST_SKIP() << "no windows without a display under the tests' Wine";
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = instance;
  type.hbrBackground = CreateSolidBrush(RGB(200, 40, 90));
  type.lpszClassName = L"ZelmoCaptureTest";
  ASSERT_TRUE(RegisterClassW(&type));
  const HWND small = CreateWindowExW(0, type.lpszClassName, L"small", WS_POPUP | WS_VISIBLE, 10, 10,
                                     50, 40, nullptr, nullptr, instance, nullptr);
  const HWND large = CreateWindowExW(0, type.lpszClassName, L"large", WS_POPUP | WS_VISIBLE, 80, 60,
                                     240, 160, nullptr, nullptr, instance, nullptr);
  ASSERT_TRUE(small && large);
  UpdateWindow(large);
  const json record = capture("window", nullptr);
  ASSERT_TRUE(record["ok"]) << record.dump();
  EXPECT_EQ(record["width"], 240);
  EXPECT_EQ(record["height"], 160);
  EXPECT_EQ(record["message"], "画面を取り込みました（240×160）");
  DestroyWindow(small);
  DestroyWindow(large);
  UnregisterClassW(type.lpszClassName, instance);
  DeleteObject(type.hbrBackground);
}

}  // namespace
}  // namespace zelmo::feedback
