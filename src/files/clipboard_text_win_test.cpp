// Text through the system's clip command: Japanese text comes back from the
// clipboard unchanged, with no byte-order mark in front. The tests' Wine has
// no clip command; there the failure to start it is the answer.
#include <windows.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/wide_text.h"
#include "files/clipboard_text.h"
#include "support/wine.h"

namespace zelmo {
namespace {

std::wstring clipboard_unicode_text() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return L"(clipboard not opened)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

TEST(ClipboardTextWin, JapaneseTextArrivesUnchanged) {
  const std::string text = "ゼルモ（問合せ）\r\n■ 実行体";
  if (testing::under_wine()) {
    try {
      clipboard_put_text(text, nullptr);
      ADD_FAILURE() << "clip ran under Wine";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("clip を起動できません: ", 0), 0u) << e.what();
    }
    GTEST_SKIP() << "no clip command under the tests' Wine; Windows puts the text on the clipboard";
  }
  clipboard_put_text(text, nullptr);
  EXPECT_EQ(clipboard_unicode_text(), to_wide(text));
}

}  // namespace
}  // namespace zelmo
