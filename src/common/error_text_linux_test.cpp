#include <gtest/gtest.h>

#include <cerrno>

#include "common/error_text.h"

namespace zelmo {
namespace {

// The system category carries the C library's numbers here.
TEST(ErrorTextLinux, TheSystemCategoryReadsTheCLibraryTable) {
  EXPECT_EQ(system_error_text(std::error_code(ENOSPC, std::system_category())),
            "ディスクがいっぱいです");
  EXPECT_EQ(system_error_text(std::error_code(EPIPE, std::system_category())),
            std::error_code(EPIPE, std::system_category()).message());
}

}  // namespace
}  // namespace zelmo
