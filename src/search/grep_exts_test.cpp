/*
 * Checks the parsing of extension settings, the fallback to the built-in lists and the match of
 * names by their ending. Most checks run through tables of cases, and a failing row prints its
 * input. The match is tested through lower_name and matches_ext together, the way a walk over
 * files uses them.
 */
#include "search/grep_exts.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using List = std::vector<std::string>;

TEST(ParseExts, SplitsTrimsAndNormalisesEveryWrittenForm) {
  struct Case {
    std::string_view value;
    List want;
  };
  const Case cases[] = {
      {".md .txt", {".md", ".txt"}},
      {"md, txt", {".md", ".txt"}},
      {"*.md;*.txt", {".md", ".txt"}},
      {"md、txt，csv", {".md", ".txt", ".csv"}},
      {"  .MD\t\t.Txt \n", {".md", ".txt"}},
      {"\"*.md\" '.txt'", {".md", ".txt"}},
      {"md\u3000txt", {".md", ".txt"}},  // full-width blank
      {"md,,;; ,txt", {".md", ".txt"}},  // runs of separators
      {".md .MD md *.md", {".md"}},      // the first occurrence wins
      {"txt md txt", {".txt", ".md"}},
      {"", {}},
      {" , ; 、 ", {}},
      {"\"\" '' *", {}},
      {"**.log", {".log"}},
      {".ＴＸＴ", {".ｔｘｔ"}},  // lower-cased as Unicode letters
  };
  for (const Case& c : cases) EXPECT_EQ(parse_exts(c.value), c.want) << c.value;
}

TEST(ParseExts, SettingsFallBackToTheBuiltInListsWhenEmpty) {
  Settings s;
  EXPECT_EQ(grep_exts(s), GREP_EXTS_DEFAULT);
  EXPECT_EQ(grep_image_exts(s), GREP_IMAGE_DEFAULT);
  // Separators alone, or a pair of quotes around nothing, leave no piece, so these values count as
  // empty although the strings are not.
  s.grep_exts = " ; , ";
  s.grep_image_exts = "\"\"";
  EXPECT_EQ(grep_exts(s), GREP_EXTS_DEFAULT);
  EXPECT_EQ(grep_image_exts(s), GREP_IMAGE_DEFAULT);
  s.grep_exts = "log;*.TXT";
  s.grep_image_exts = "png";
  // The parentheses keep the macro from taking the comma inside the braces as one between its
  // arguments.
  EXPECT_EQ(grep_exts(s), (List{".log", ".txt"}));
  EXPECT_EQ(grep_image_exts(s), List{".png"});
}

TEST(ParseExts, BuiltInListsHoldTheKnownKinds) {
  EXPECT_EQ(GREP_EXTS_DEFAULT.front(), ".txt");
  EXPECT_EQ(GREP_EXTS_DEFAULT.back(), ".pdf");
  EXPECT_EQ(GREP_EXTS_DEFAULT[GREP_EXTS_DEFAULT.size() - 3], ".xlsx");
  EXPECT_EQ(GREP_IMAGE_DEFAULT, (List{".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tif", ".tiff"}));
  EXPECT_EQ(GREP_SKIP_DIRS, (List{"__pycache__", "node_modules", ".git", ".svn"}));
  // Each list is already in its parsed form.
  std::string joined;
  // The blank after the last extension yields one empty piece, which the parser drops. A
  // duplicate, a capital letter or a missing dot in the built-in list would make the comparison
  // fail.
  for (const std::string& e : GREP_EXTS_DEFAULT) joined += e + " ";
  EXPECT_EQ(parse_exts(joined), GREP_EXTS_DEFAULT);
}

TEST(MatchesExt, ComparesTheEndOfTheLowerCasedName) {
  struct Case {
    std::string_view name;
    bool want;
  };
  // An extension may hold more than one dot: "x.TAR.GZ" matches the second entry, while "x.gz"
  // lacks the ".tar" part and matches neither.
  const List exts = {".txt", ".tar.gz"};
  const Case cases[] = {
      {"a.txt", true},      {"A.TXT", true},  {"メモ.Txt", true}, {".txt", true},
      {"a.txt.bak", false}, {"atxt", false},  {"x.TAR.GZ", true}, {"x.gz", false},
      {"ÄRGER.TXT", true},  {"Ä.TXТ", false},  // the last letter is Cyrillic
  };
  for (const Case& c : cases) EXPECT_EQ(matches_ext(lower_name(c.name), exts), c.want) << c.name;
  EXPECT_EQ(lower_name("ÄB.Txt"), "äb.txt");
}

}  // namespace
}  // namespace zelmo
