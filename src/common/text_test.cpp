/*
 * Pins down the text helpers with tables of inputs and expected results, most of them at the
 * edges: ill-formed bytes, surrogates, look-alike blanks, the 64-bit limits and broken escapes.
 * Awkward characters are often spelled as byte escapes, so that the exact bytes are visible. The
 * lower-casing tests call to_lower, which has one implementation per platform, so the same table
 * holds both to the same answers. The tests share only constants and can run in any order.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zelmo {
namespace {

// U+FFFD as UTF-8; the expected strings below repeat it once for each error the decoder should
// report.
const std::string FFFD = "\xEF\xBF\xBD";

// One input with both verdicts: whether strict decoding accepts it, and what lenient decoding
// makes of it. A valid row expects its input back unchanged.
struct Utf8Case {
  const char* name;
  std::string input;
  bool valid;
  std::string lenient;
};

// The number of replacements is the point here. In E0 80 AF the 80 is below the A0 that E0
// demands, so E0 fails alone and the two bytes left over fail one by one: three in all.
TEST(Utf8, ValidationAndLenientReplacement) {
  const std::vector<Utf8Case> cases = {
      {"ascii", "abc", true, "abc"},
      {"two-byte", "\xC3\xA4", true, "\xC3\xA4"},
      {"non-BMP", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
      {"overlong slash",
       "a\xC0\xAF"
       "b",
       false, "a" + FFFD + FFFD + "b"},
      {"overlong three-byte", "\xE0\x80\xAF", false, FFFD + FFFD + FFFD},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", false, FFFD + FFFD + FFFD + FFFD},
      {"surrogate D800", "\xED\xA0\x80", false, FFFD + FFFD + FFFD},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, FFFD + FFFD + FFFD + FFFD},
      {"lead F5", "\xF5\x80", false, FFFD + FFFD},
      {"stray continuation", "x\x80y", false, "x" + FFFD + "y"},
      // A truncated sequence is one maximal subpart: one replacement only.
      {"truncated at end", "ab\xE2\x82", false, "ab" + FFFD},
      {"truncated before ASCII", "\xF0\x9F\x98z", false, FFFD + "z"},
      {"truncated then valid", "\xE2\x82\xC3\xA4", false, FFFD + "\xC3\xA4"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_utf8(c.input), c.valid);
    EXPECT_EQ(utf8_strict(c.input).has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(*utf8_strict(c.input), c.input);
    }
    EXPECT_EQ(utf8_lenient(c.input), c.lenient);
    // Lenient output must itself be valid, whatever went in.
    EXPECT_TRUE(is_valid_utf8(utf8_lenient(c.input)));
  }
}

TEST(Utf8, StripBom) {
  EXPECT_EQ(strip_bom("\xEF\xBB\xBFhi"), "hi");
  // A mark anywhere but at the start is ordinary text, and the next line shows that two of its
  // three bytes are not a mark.
  EXPECT_EQ(strip_bom("hi\xEF\xBB\xBF"), "hi\xEF\xBB\xBF");
  EXPECT_EQ(strip_bom("\xEF\xBB"), "\xEF\xBB");
}

TEST(Utf16, RoundTripKeepsNonBmpAsSurrogatePair) {
  const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";  // a ä € 😀
  const std::u16string wide = to_utf16(text);
  // Written as single units so that the pair is visible: four characters become five units.
  EXPECT_EQ(wide, (std::u16string{u'a', 0x00E4, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(from_utf16(wide), text);
}

TEST(Utf16, NulSeparatedListEndsWithAnExtraNul) {
  // The length is given because a plain literal would stop at its first NUL: 8 units and a NUL, 3
  // units and a NUL, then the closing NUL make 14.
  EXPECT_EQ(nul_separated_utf16({"C:\\a.txt", "ゼルモ"}),
            std::u16string(u"C:\\a.txt\0ゼルモ\0\0", 14));
  EXPECT_EQ(nul_separated_utf16({}), std::u16string(1, u'\0'));
}

TEST(Utf16, IllFormedInputBecomesReplacement) {
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(to_utf16("a\xFF"
                     "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
  // The unit after a lone surrogate must survive, not be swallowed as its partner.
  EXPECT_EQ(from_utf16(std::u16string{u'a', 0xD800, u'b'}), "a" + FFFD + "b");
  // A pair in the wrong order is two lone surrogates, hence two replacements.
  EXPECT_EQ(from_utf16(std::u16string{0xDE00, 0xD83D}), FFFD + FFFD);
}

TEST(Trim, RemovesUnicodeBlanksWithoutSplittingCharacters) {
  const std::string ideo = "\xE3\x80\x80";  // U+3000
  struct Case {
    std::string input, both, left, right;
  };
  // Columns are the input, then trim, trim_left and trim_right. Blanks inside the text stay.
  const std::vector<Case> cases = {
      {"", "", "", ""},
      {" \t\n ", "", "", ""},
      {ideo + "名前" + ideo, "名前", "名前" + ideo, ideo + "名前"},
      {"\xC2\xA0x\xE2\x80\x83", "x", "x\xE2\x80\x83", "\xC2\xA0x"},  // NBSP, em space
      {"a b", "a b", "a b", "a b"},
      // U+3001 shares its first two bytes with U+3000 but is not blank.
      {"\xE3\x80\x81", "\xE3\x80\x81", "\xE3\x80\x81", "\xE3\x80\x81"},
      // U+200B (zero width space) is not in the blank set.
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trim(c.input), c.both);
    EXPECT_EQ(trim_left(c.input), c.left);
    EXPECT_EQ(trim_right(c.input), c.right);
  }
}

TEST(Lower, FoldsNonAsciiLetters) {
  struct Case {
    std::string input, lower;
  };
  // "ß" is already lower case and stays; full-width letters fold to full-width ones.
  const std::vector<Case> cases = {
      {"ÄÖÜ Straße", "äöü straße"},
      {"ΑΒΓ", "αβγ"},
      {"ΟΔΟΣ ΣΟΦΟΣ", "οδος σοφος"},  // final sigma
                                     // depends on
                                     // context
      {"ＡＢＣ", "ａｂｃ"},
      {"ДОМ", "дом"},
      {"C:\\Data", "c:\\data"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(to_lower(c.input), c.lower);
  }
  // Keys must not depend on the user's language: no Turkish dotless i.
  EXPECT_EQ(to_lower("I"), "i");
  // Only the ASCII letter changes, which sets ascii_lower apart from to_lower.
  EXPECT_EQ(ascii_lower("ÄB"), "Äb");
  EXPECT_TRUE(iequals("ÄÖ", "äö"));
  EXPECT_FALSE(iequals("a", "ä"));
}

TEST(ParseInt, AcceptsBlanksSignsAndFullWidthDigits) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::string input;
    std::optional<std::int64_t> value;
  };
  // The limits are tried from both sides: ...808 is one too many when positive and saturates, yet
  // is exact with a minus sign. A blank after the sign or between digits refuses the whole text.
  const std::vector<Case> cases = {
      {"42", 42},
      {"１２", 12},
      {"1２", 12},
      {"+5", 5},
      {" -3 ", -3},
      {"\xE3\x80\x80"
       "7\xE3\x80\x80",
       7},
      {"-0", 0},
      {"007", 7},
      {"9223372036854775807", max},
      {"9223372036854775808", max},
      {"99999999999999999999999", max},
      {"-9223372036854775808", min},
      {"-9223372036854775809", min},
      {"1 2", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"12a", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // Arabic-Indic three: only ASCII and full-width count
      {"1\xFF", std::nullopt},
      {"99999999999999999999x", std::nullopt},  // saturation must not hide junk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(parse_int(c.input), c.value);
  }
}

TEST(PercentDecode, EscapesBecomeBytesAndBrokenOnesStayAsWritten) {
  // "end%41" has its escape right at the end and must still decode, while "%4" is one digit short.
  // In "%%41" the first "%" stays and the second starts a proper escape.
  const std::pair<const char*, const char*> cases[] = {
      {"a%20b", "a b"}, {"%E5%A0%B1%e5%91%8a", "報告"},
      {"100%", "100%"}, {"100%z1", "100%z1"},
      {"%4", "%4"},     {"end%41", "endA"},
      {"%%41", "%A"},   {"", ""},
  };
  for (const auto& [given, want] : cases) EXPECT_EQ(percent_decode(given), want) << given;
}

TEST(Strings, AffixesAndReplace) {
  EXPECT_TRUE(starts_with("abc", "ab"));
  EXPECT_FALSE(starts_with("a", "ab"));
  EXPECT_TRUE(ends_with("abc", "bc"));
  EXPECT_FALSE(ends_with("c", "bc"));
  EXPECT_EQ(replace_all("a.b.c", ".", "::"), "a::b::c");
  // Matches are taken from the left without overlap: the first two letters become "b" and the
  // third is left over.
  EXPECT_EQ(replace_all("aaa", "aa", "b"), "ba");
  // The replacement containing the pattern must not loop.
  EXPECT_EQ(replace_all("xax", "a", "aa"), "xaax");
}

}  // namespace
}  // namespace zelmo
