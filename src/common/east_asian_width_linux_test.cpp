#include <gtest/gtest.h>

#include <vector>

#include "common/east_asian_width.h"

namespace zelmo {
namespace {

// The Windows program counts columns by the built-in table; any code point
// where it parts from ICU would misalign the Windows output only.
TEST(EastAsianWidth, TableMatchesIcuForEveryCodePoint) {
  std::vector<char32_t> differ;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_wide_by_table(c) != is_wide_character(c)) differ.push_back(c);
  }
  ASSERT_TRUE(differ.empty()) << "first difference at U+" << std::hex
                              << static_cast<unsigned>(differ.front());
}

}  // namespace
}  // namespace zelmo
