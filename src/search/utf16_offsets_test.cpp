#include <gtest/gtest.h>

#include "search/pattern.h"

namespace zelmo {
namespace {

TEST(U16, CountsCharactersAboveTheBasicPlaneTwice) {
  struct Case {
    std::string_view line;
    std::int64_t chars;
    std::int64_t want;
  };
  const Case cases[] = {
      {"abc", 2, 2},
      {"\xF0\x9F\x98\x80"
       "abc",
       1, 2},  // one emoji, then abc
      {"\xF0\x9F\x98\x80"
       "abc",
       4, 5},
      {"日本語", 3, 3},  // three bytes each, one unit each
      {"\xF0\xA0\x80\x8B"
       "\xF0\xA0\x80\x8B",
       2, 4},
      {"ab", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(u16(c.line, c.chars), c.want) << c.line << " " << c.chars;
}

}  // namespace
}  // namespace zelmo
