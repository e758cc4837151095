/*
 * Feeds literal byte strings to the two threshold checks, to sniff_text and to the code page 932
 * decoder, mostly from tables whose row name is printed on failure. The checks are tried alone at
 * their limits, then the whole decision, where one test takes decode_cp932 as its reference, then
 * that decoder itself. Japanese literals stand for their UTF-8 bytes, so the compiler must keep
 * them as UTF-8.
 */
#include "search/text_sniff.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmo {
namespace {

using namespace std::string_literals;

const std::string FFFD = "\xEF\xBF\xBD";

// A zero byte survives only when `piece` comes from a std::string such as "\0"s; a plain literal
// would end at its first zero.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// The limit is strict: 1 bad in 100 fails, 1 in 101 passes. The row of 99 kana is 298 bytes long,
// so a count in bytes would let it pass.
TEST(TextLike, FewerThanOneBadCharacterInAHundred) {
  struct Case {
    const char* name;
    std::string text;
    bool want;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"tab lf cr are fine", "a\tb\r\nc", true},
      {"one U+FFFD in 100", repeat("a", 99) + FFFD, false},
      {"one U+FFFD in 101", repeat("a", 100) + FFFD, true},
      // Counted in characters, not bytes: 99 three-byte characters and one bad.
      {"one bad in 100 kana", repeat("あ", 99) + "\x01", false},
      {"one bad in 101 kana", repeat("あ", 100) + "\x01", true},
      {"DEL is bad", repeat("a", 99) + "\x7F", false},
      {"vertical tab is bad", repeat("a", 99) + "\v", false},
      {"form feed is bad", repeat("a", 99) + "\f", false},
      {"NUL is bad", repeat("a", 99) + "\0"s, false},
  };
  for (const auto& c : cases) EXPECT_EQ(text_like(c.text), c.want) << c.name;
}

// Here the limit itself already counts as binary: 3 in 100 is true, 2 is false. Vertical tab and
// form feed do not count, though text_like calls them bad.
TEST(LooksBinary, ZeroByteOrThreePercentControlBytes) {
  struct Case {
    const char* name;
    std::string head;
    bool want;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"zero byte", "abc\0def"s, true},
      {"2 controls in 100", repeat("a", 98) + "\x0E\x1F", false},
      {"3 controls in 100", repeat("a", 97) + "\x01\x0E\x7F", true},
      {"tab to CR are not controls", repeat("\t\n\v\f\r", 20), false},
      {"UTF-8 Japanese", "日本語のテキスト", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_binary(c.head), c.want) << c.name;
}

TEST(SniffText, DecidesTextAndDecodes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> want;
  };
  const std::string ascii_le = "h\0i\0\n\0!\0"s;
  const std::string ascii_be = "\0h\0i\0\n\0!"s;
  // A byte order mark settles the matter: the row marked as UTF-8 comes back although 4 of its 6
  // characters are bad. Unmarked valid UTF-8 passes with 2 controls in 100, which text_like alone
  // would refuse. In the row with 200 zeros the lone \x81 rules out UTF-8, and 201 bad characters
  // in 8393 are too many. Literals are split where a hex escape would swallow a following "a".
  const Case cases[] = {
      {"empty file", "", ""},
      {"UTF-8 mark and binary", "\xEF\xBB\xBF\x00\x01\xFF\xFEok"s, "\0\x01"s + FFFD + FFFD + "ok"},
      {"UTF-16 LE mark", "\xFF\xFE"s + "a\0\xFF\xFE\x42\x30"s,
       "a\xEF\xBB\xBF"
       "あ"},
      {"UTF-16 BE mark", "\xFE\xFF"s + "\0a\x30\x42"s, "aあ"},
      {"UTF-16 LE mark, unpaired surrogate",
       "\xFF\xFE\x00\xD8"
       "a\0"s,
       FFFD + "a"},
      {"UTF-16 LE mark, odd length",
       "\xFF\xFE"
       "a\0b"s,
       "a" + FFFD},
      {"UTF-16 LE without mark", ascii_le, "hi\n!"},
      {"UTF-16 BE without mark", ascii_be, "hi\n!"},
      {"UTF-16 LE Japanese and ASCII",
       "\x42\x30"
       "a\0b\0"s,
       "あab"},
      {"odd length with a zero byte", "ab\0"s, std::nullopt},
      {"neither UTF-16 order decodes", "\xDC\xDC\0\0"s, std::nullopt},
      {"zero byte after the head, valid UTF-8", repeat("a", 8192) + "\0b"s,
       repeat("a", 8192) + "\0b"s},
      {"zero bytes after the head, not text as cp932",
       repeat("a", 8192) + repeat("\0"s, 200) + "\x81", std::nullopt},
      {"2 control bytes in 100", repeat("a", 98) + "\x0E\x1F", repeat("a", 98) + "\x0E\x1F"},
      {"3 control bytes in 100", repeat("a", 97) + "\x0E\x0E\x1F", std::nullopt},
      {"UTF-8 Japanese", "日本語\r\n", "日本語\r\n"},
      {"Shift_JIS Japanese", "\x93\xFA\x96\x7B\x8C\xEA\r\n", "日本語\r\n"},
      {"Shift_JIS with too many undefined bytes", repeat("\x80", 5) + repeat("a", 95),
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sniff_text(c.bytes), c.want) << c.name;
    // Bytes handed over whole come to the same answer.
    EXPECT_EQ(sniff_text(std::string(c.bytes)), c.want) << c.name << " (moved)";
  }
}

TEST(SniffText, BigEndianFirstWhenZerosAreMostlyAtEvenOffsets) {
  // Either order gives text-like characters here (read the other way these
  // are CJK ideographs), so only the order of the tries decides.
  const std::string be = "\0A\0B\0\n"s;
  // The zeros sit at offsets 0, 2 and 4 here, and at 1, 3 and 5 in `le`.
  EXPECT_EQ(sniff_text(be), "AB\n");
  const std::string le = "A\0B\0\n\0"s;
  EXPECT_EQ(sniff_text(le), "AB\n");
}

TEST(SniffText, OnlyWellFormedUtf8IsTakenAsIt) {
  // Each of these is read as code page 932 instead (and so changes).
  const std::string tail = repeat("plain text ", 30);
  // The tail is 330 ASCII characters, so a few replacements from the sample, even 3 in 333, stay
  // below the limit and the result is still text.
  for (const std::string bad : {"\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF",
                                "\xE3\x81", "\xE3\x81\x41", "\xF0\x9F\x98"}) {
    // At the end a cut sequence meets the end of input; at the start it meets an ASCII letter.
    for (const std::string& bytes : {bad + tail, tail + bad}) {
      const auto text = sniff_text(bytes);
      ASSERT_TRUE(text.has_value()) << testing::PrintToString(bad);
      EXPECT_EQ(*text, decode_cp932(bytes)) << testing::PrintToString(bad);
      EXPECT_NE(*text, bytes) << testing::PrintToString(bad);
    }
  }
  // Well-formed neighbours of the refused ranges: U+0800, U+D7FF, U+10FFFF, U+0080 and U+FFFF.
  for (const std::string good :
       {"\xE0\xA0\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF", "\xC2\x80", "\xEF\xBF\xBF"}) {
    std::string bytes = good;
    bytes += tail;
    bytes += good;
    EXPECT_EQ(sniff_text(bytes), bytes) << testing::PrintToString(good);
  }
}

TEST(DecodeCp932, WindowsTableWithReplacementForUndefinedBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string want;
  };
  // What a bad lead byte consumes depends on the next byte. One that cannot trail is decoded by
  // itself, so 81 20 gives U+FFFD and a space, while the undefined pair 85 40 gives a single
  // U+FFFD. The user-defined area runs from U+E000 to U+E757: ten lead bytes with 188 trail bytes
  // each.
  const Case cases[] = {
      {"ASCII", "abc", "abc"},
      {"backslash and tilde stay ASCII", "\x5C\x7E", "\\~"},
      {"controls map to themselves", "\x1A\x1C\x7F", "\x1A\x1C\x7F"},
      {"hiragana", "\x82\xA0", "あ"},
      {"half-width katakana", "\xB1", "ｱ"},
      {"Windows tilde and dash forms", "\x81\x60\x81\x7C", "～－"},
      {"NEC row 13", "\x87\x40", "①"},
      {"IBM extension", "\xFA\x40", "ⅰ"},
      {"NEC-selected IBM extension", "\xED\x40", "纊"},
      {"user-defined area start", "\xF0\x40", "\xEE\x80\x80"},
      {"user-defined area end", "\xF9\xFC", "\xEE\x9D\x97"},
      {"lone lead byte at the end", "a\x81", "a" + FFFD},
      {"lead byte before a byte that cannot trail", "\x81\x20z", FFFD + " z"},
      {"lead byte before DEL", "\x82\x7F", FFFD + "\x7F"},
      {"undefined pair",
       "\x85\x40"
       "a",
       FFFD + "a"},
      {"undefined single bytes", "\x80\xA0\xFD\xFE\xFF", FFFD + FFFD + FFFD + FFFD + FFFD},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_cp932(c.bytes), c.want) << c.name;
}

}  // namespace
}  // namespace zelmo
