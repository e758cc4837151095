/*
 * Checks the platform's answer and the built-in table against the same expected widths.
 */
#include "common/east_asian_width.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(EastAsianWidth, KnownCharacters) {
  struct Case {
    char32_t c;
    bool wide;
  };
  // Half-width ｱ is narrow and full-width Ａ is wide, so the script alone does not decide the
  // width.
  for (const Case& k :
       {Case{U'A', false}, Case{U'名', true}, Case{U'ー', true}, Case{U'　', true},
        Case{U'Ａ', true}, Case{U'ｱ', false}, Case{U'─', true}, Case{U'○', true}, Case{U'α', true},
        Case{U'😀', true}, Case{0x10FFFF, false}, Case{U'\0', false}}) {
    EXPECT_EQ(is_wide_character(k.c), k.wide) << static_cast<unsigned>(k.c);
    EXPECT_EQ(is_wide_by_table(k.c), k.wide) << static_cast<unsigned>(k.c);
  }
}

}  // namespace
}  // namespace zelmo
