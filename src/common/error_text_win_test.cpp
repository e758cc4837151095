#include <windows.h>
#include <gtest/gtest.h>

#include "common/error_text.h"
#include "common/windows_error.h"

namespace zelmo {
namespace {

// The system category carries Win32 codes here.
TEST(ErrorTextWin, TheSystemCategoryReadsTheWin32Table) {
  EXPECT_EQ(system_error_text(std::error_code(ERROR_SHARING_VIOLATION, std::system_category())),
            "ほかのプログラムが使用中のため、アクセスできません");
  EXPECT_EQ(windows_error_text(ERROR_DIR_NOT_EMPTY), "フォルダが空ではありません");
  // The C library's numbers still go by their own table.
  EXPECT_EQ(system_error_text(std::make_error_code(std::errc::no_space_on_device)),
            "ディスクがいっぱいです");
}

TEST(ErrorTextWin, ACodeOutsideTheTableKeepsTheSystemsText) {
  const std::string text = windows_error_text(ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(system_error_text(std::error_code(ERROR_INVALID_PARAMETER, std::system_category())),
            text);
}

}  // namespace
}  // namespace zelmo
