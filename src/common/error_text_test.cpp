/*
 * Feeds known codes through the two lookup tables and the functions built on them, and compares
 * the text word for word. The errno cases start from std::errc, so they use the host's own
 * numbers, and each goes through errno_japanese, errno_text and system_error_text in turn. The
 * Win32 cases call win32_japanese alone, which lets them run on any host. Codes outside the tables
 * must give null, and the text functions must then hand back the C library's or the category's own
 * message.
 */
#include "common/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace zelmo {
namespace {

TEST(ErrorText, TheCLibraryNumbersUsersMeetReadJapanese) {
  struct Case {
    std::errc code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {std::errc::no_such_file_or_directory, "見つかりません"},
      {std::errc::permission_denied, "アクセスが拒否されました"},
      {std::errc::operation_not_permitted, "アクセスが拒否されました"},
      {std::errc::not_a_directory, "フォルダではありません"},
      {std::errc::is_a_directory, "フォルダです"},
      {std::errc::no_space_on_device, "ディスクがいっぱいです"},
      {std::errc::read_only_file_system, "読み取り専用です"},
      {std::errc::filename_too_long, "名前が長すぎます"},
      {std::errc::device_or_resource_busy, "使用中です"},
      {std::errc::text_file_busy, "使用中です"},
      {std::errc::io_error, "入出力エラー"},
      {std::errc::file_exists, "既にあります"},
      {std::errc::directory_not_empty, "フォルダが空ではありません"},
      {std::errc::cross_device_link, "別のドライブへは移せません"},
      {std::errc::timed_out, "時間切れ"},
  };
  for (const Case& c : cases) {
    const int err = static_cast<int>(c.code);
    // ASSERT ends the test at a missing entry, before errno_text could answer with the C library's
    // text; the streamed number tells which case failed.
    ASSERT_NE(errno_japanese(err), nullptr) << err;
    EXPECT_STREQ(errno_japanese(err), c.text) << err;
    EXPECT_EQ(errno_text(err), c.text) << err;
    // Both categories of the standard library reach the same words.
    EXPECT_EQ(system_error_text(std::make_error_code(c.code)), c.text) << err;
  }
}

TEST(ErrorText, ANumberOutsideTheTableKeepsTheCLibrarysText) {
  // Both are real errors that strerror can describe but the table leaves out, so the fallback has
  // text to return.
  for (const std::errc code : {std::errc::broken_pipe, std::errc::result_out_of_range}) {
    const int err = static_cast<int>(code);
    EXPECT_EQ(errno_japanese(err), nullptr) << err;
    EXPECT_EQ(errno_text(err), std::strerror(err)) << err;
    EXPECT_FALSE(errno_text(err).empty()) << err;
  }
}

TEST(ErrorText, TheWin32CodesUsersMeetReadJapanese) {
  struct Case {
    unsigned long code;
    const char* text;
  };
  // The codes as numbers: the table must not depend on the Windows headers.
  const std::vector<Case> cases = {
      {2, "ファイルが見つかりません"},
      {3, "パスが見つかりません"},
      {5, "アクセスが拒否されました"},
      {17, "別のドライブへは移動できません"},
      {32, "ほかのプログラムが使用中のため、アクセスできません"},
      {112, "ディスクの空き領域が足りません"},
      {39, "ディスクの空き領域が足りません"},
      {183, "同じ名前の項目がすでにあります"},
      {145, "フォルダが空ではありません"},
      {206, "パスが長すぎます"},
      {267, "フォルダ名が正しくありません"},
      {336, "フォルダです"},
      {1117, "入出力エラー"},
      {1460, "時間切れ"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(win32_japanese(c.code), nullptr) << c.code;
    EXPECT_STREQ(win32_japanese(c.code), c.text) << c.code;
  }
  // Covers 0 for success, gaps between listed codes, and the largest 32-bit value.
  for (const unsigned long outside : {0ul, 1ul, 87ul, 0xFFFFFFFFul})
    EXPECT_EQ(win32_japanese(outside), nullptr) << outside;
}

TEST(ErrorText, ACodeOfAnotherCategoryKeepsItsOwnMessage) {
  // A future error belongs to neither the generic nor the system category, so its number must not
  // be looked up in a table.
  const std::error_code ec = std::make_error_code(std::future_errc::no_state);
  EXPECT_EQ(system_error_text(ec), ec.message());
}

}  // namespace
}  // namespace zelmo
