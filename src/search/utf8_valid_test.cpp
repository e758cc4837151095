#include "search/utf8_valid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/text.h"

namespace zelmo {
namespace {

using namespace std::string_literals;

// Each piece placed at every offset of a 16-byte block and across two, so
// the vector check meets it at block edges and in the padded last block.
TEST(Utf8Valid, AgreesWithTheCharacterDecoderAtEveryPlace) {
  const std::string pieces[] = {
      "a", "\0"s, "\x7F", "é", "あ", "😀", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF", "\xE0\xA0\x80",
      "\xED\x9F\xBF",
      // Ill-formed: overlongs, surrogates, beyond U+10FFFF, stray and cut.
      "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
      "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF",
      "\x80", "\xBF\xBF", "\xE3\x81", "\xF0\x9F\x98", "\xC3", "\xE3\x41\x82", "\xF0\x9F\x41\x80",
      "\xC3\xA9\xA9"};
  for (const auto& piece : pieces) {
    for (std::size_t before = 0; before < 34; ++before) {
      for (const std::size_t after : {0, 1, 2, 3, 15, 16, 17}) {
        const std::string s = std::string(before, 'x') + piece + std::string(after, 'y');
        const bool want = is_valid_utf8(s);
        EXPECT_EQ(utf8_valid(s), want) << testing::PrintToString(piece) << " at " << before;
        EXPECT_EQ(utf8_valid_scalar(s), want) << testing::PrintToString(piece) << " at " << before;
      }
    }
  }
}

TEST(Utf8Valid, AgreesWithTheCharacterDecoderOnMixedText) {
  // Well-formed text of every sequence length with one byte now and then
  // replaced, from a fixed seed so a failure repeats.
  std::mt19937 rng(7);
  const std::string chars[] = {"a", " ", "\n", "é", "日", "本", "ｱ", "😀", "\xF4\x8F\xBF\xBF"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(chars) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int n = round % 97;
    for (int k = 0; k < n; ++k) s += chars[pick(rng)];
    if (round % 3 != 0 && !s.empty()) s[rng() % s.size()] = static_cast<char>(byte(rng));
    const bool want = is_valid_utf8(s);
    EXPECT_EQ(utf8_valid(s), want) << testing::PrintToString(s);
    EXPECT_EQ(utf8_valid_scalar(s), want) << testing::PrintToString(s);
  }
}

}  // namespace
}  // namespace zelmo
