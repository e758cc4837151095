#include "common/os_names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"

namespace zelmo {
namespace {

// The stand-in character of byte b (U+EF00 + b) in UTF-8.
std::string s(unsigned char b) {
  // For b = 0x83 the code point is U+EF83, which gives the bytes EE BE 83; from b = 0xC0 on the
  // middle byte is BF.
  const char32_t cp = 0xEF00 + b;
  return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
}

std::string hex(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Plain char may be signed, and a negative value shifted right would index before the start of
    // HEX.
    const auto b = static_cast<unsigned char>(c);
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
    out += ' ';
  }
  return out;
}

// Bytes -> text must give UTF-8 that leads back to exactly the same bytes.
void expect_round_trip(std::string_view bytes) {
  const std::string text = os_name_to_text(bytes);
  // A failed ASSERT returns from this helper only, so a calling loop goes on with its next string.
  ASSERT_TRUE(is_valid_utf8(text)) << hex(bytes);
  ASSERT_EQ(text_to_os_name(text), bytes) << hex(bytes);
}

// One name in both forms: `bytes` as the system stores it and `text` as the page sees it.
struct Case {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(OsNames, TrickyBytesBecomeTheExpectedTextAndComeBack) {
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"ASCII", "report.txt", "report.txt"},
      {"UTF-8 Japanese stays", "見積書.xlsx", "見積書.xlsx"},
      {"CP932 テスト.txt", "\x83\x65\x83\x58\x83\x67.txt",
       s(0x83) + "\x65" + s(0x83) + "\x58" + s(0x83) + "\x67.txt"},
      {"Latin-1 café", "caf\xE9", "caf" + s(0xE9)},
      {"stray continuation", "a\x80z", "a" + s(0x80) + "z"},
      {"lead bytes never used", "\xC0\xC1\xF5\xFF", s(0xC0) + s(0xC1) + s(0xF5) + s(0xFF)},
      {"overlong NUL", "\xC0\x80", s(0xC0) + s(0x80)},
      {"overlong three-byte", "\xE0\x9F\xBF", s(0xE0) + s(0x9F) + s(0xBF)},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", s(0xF0) + s(0x8F) + s(0xBF) + s(0xBF)},
      {"encoded surrogate", "\xED\xA0\x80", s(0xED) + s(0xA0) + s(0x80)},
      {"last code point below the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", s(0xF4) + s(0x90) + s(0x80) + s(0x80)},
      {"U+10FFFF stays", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"truncated at the end", "ab\xE3\x81", "ab" + s(0xE3) + s(0x81)},
      {"truncated before a good sequence", "\xE3\x81\xE3\x81\x82",
       s(0xE3) + s(0x81) + "\xE3\x81\x82"},
      // A name that already holds a stand-in character in UTF-8 is escaped
      // byte by byte, or it would come back as the single byte it stands for.
      {"UTF-8 of U+EF80", "\xEE\xBE\x80", s(0xEE) + s(0xBE) + s(0x80)},
      {"UTF-8 of U+EFFF", "x\xEE\xBF\xBFy", "x" + s(0xEE) + s(0xBF) + s(0xBF) + "y"},
      {"neighbours of the block stay", "\xEE\xBD\xBF\xEF\x80\x80", "\xEE\xBD\xBF\xEF\x80\x80"},
  };
  for (const Case& c : cases) {
    // Each row is checked both ways, since a wrong escape that is undone by an equally wrong
    // decoder would pass a round trip alone.
    EXPECT_EQ(os_name_to_text(c.bytes), c.text) << c.what;
    EXPECT_EQ(text_to_os_name(c.text), c.bytes) << c.what;
  }
}

TEST(OsNames, TextThatIsNotAStandInPassesUnchanged) {
  for (const std::string text :
       {"/home/太郎/資料 (2)/a b.txt", "\xEF\xBF\xBD", "😀.png", "caf\xE9 raw", "\x80"})
    EXPECT_EQ(text_to_os_name(text), text) << hex(text);
}

TEST(OsNames, EveryStandInIsItsOwnByte) {
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
  // not end.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(os_name_to_text(one), s(static_cast<unsigned char>(b))) << b;
    EXPECT_EQ(text_to_os_name(s(static_cast<unsigned char>(b))), one) << b;
  }
}

TEST(OsNames, EveryShortByteStringRoundTrips) {
  std::string bytes(1, '\0');
  for (int a = 0; a < 256; ++a) {
    bytes[0] = static_cast<char>(a);
    expect_round_trip(bytes);
  }
  bytes.resize(2);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      bytes = {static_cast<char>(a), static_cast<char>(b)};
      expect_round_trip(bytes);
    }
  // Every three-byte string that opens with a three-byte lead, the stand-in
  // block's own encoding among them.
  bytes.resize(3);
  // Limiting the lead to E0-EF leaves 16 * 65536 = 1048576 strings instead of about 16.8 million.
  for (int a = 0xE0; a <= 0xEF; ++a)
    for (int b = 0; b < 256; ++b)
      for (int c = 0; c < 256; ++c) {
        bytes = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        expect_round_trip(bytes);
      }
}

TEST(OsNames, RandomByteStringsRoundTrip) {
  // The fixed seed repeats the same strings on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 rng(20240611);
  // Pieces that make decoding interesting, mixed with arbitrary bytes.
  const std::vector<std::string> pieces = {"a",
                                           "/",
                                           ".",
                                           "\x83",
                                           "\xE3\x81",
                                           "\xE3\x81\x82",
                                           "\xEE\xBE",
                                           "\xEE\xBE\x80",
                                           "\xEE\xBF\xBF",
                                           "\xED\xA0",
                                           "\xF0\x9F\x98\x80",
                                           "\xF4\x90",
                                           "\xC3\xA4",
                                           "\xC0",
                                           "\xFF"};
  // `length` counts pieces, not bytes: 24 pieces of up to four bytes reach 96 bytes, and 0 gives
  // the empty name.
  std::uniform_int_distribution<int> length(0, 24), byte(0, 255), kind(0, 2);
  // Both bounds are inclusive, hence the size less one.
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int n = length(rng); n > 0; --n) {
      if (kind(rng) == 0)
        bytes += static_cast<char>(byte(rng));
      else
        bytes += pieces[piece(rng)];
    }
    expect_round_trip(bytes);
  }
}

}  // namespace
}  // namespace zelmo
