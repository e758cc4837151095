/*
 * Checks norm and match against tables of literal cases. Rows use EXPECT and stream their inputs,
 * so a failing row is named and the rest still run.
 */
#include "shell/menu_names.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(MenuNames, NormDropsMarksEllipsesCaseAndBlanks) {
  // The last row shows that an empty level is kept: "A > > B" splits into "A ", " " and " B", and
  // both ">" remain.
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"InfoCage FileShell > 解除(&U)", "infocage fileshell>解除"},
      {"7-Zip > Add to archive...", "7-zip>add to archive"},
      {"開く(&O)...", "開く(o)"},  // "&" goes first, so the mark is no longer last
      {"開く(O)", "開く"},
      {"送る(&N)", "送る"},
      {"プロパティ(_)", "プロパティ"},
      {"プロパティ(_R)", "プロパティ(_r)"},  // two characters: no mark
      {"印刷(印)", "印刷"},                  // a letter of any script
      {"保存…", "保存"},
      {"  A  >  B  ", "a>b"},
      {"Copy (2)", "copy"},
      {"Copy (ab)", "copy (ab)"},  // two letters are not a mark
      {"A&&B", "ab"},
      {"", ""},
      {"A > > B", "a>>b"},
  };
  for (const auto& c : cases) EXPECT_EQ(norm(c.text), c.want) << c.text;
}

TEST(MenuNames, MatchWholePathsAndPatterns) {
  // The wanted text is normalised too, which decides the rows for "開く(&O)...": with its ellipsis
  // "開く(O)..." keeps the mark as "開く(o)" and equals the entry, while "開く(O)" loses it, becomes
  // "開く" and misses. "*>*>*" needs two ">" and so misses an entry of two levels.
  const struct {
    const char* entry;
    const char* want;
    bool hit;
  } cases[] = {
      {"InfoCage FileShell > 解除(&U)", "InfoCage FileShell > 解除", true},
      {"InfoCage FileShell > 解除(&U)", "infocage fileshell>解除(U)", true},
      {"InfoCage FileShell > 解除(&U)", "解除", false},  // no "*": the whole path
      {"InfoCage FileShell > 解除(&U)", "*解除", true},
      {"解除", "*解除", true},
      {"A > B > 解除(&U)", "*解除", true},
      {"7-Zip > Add to archive...", "7-zip > add to archive", true},
      {"開く(&O)...", "開く(&O)...", true},
      {"開く(&O)...", "開く(O)...", true},
      {"開く(&O)...", "開く*", true},
      {"開く(&O)...", "開く", false},
      {"開く(&O)...", "開く(O)", false},
      {"送る > デスクトップ", "送る", false},
      {"送る > デスクトップ", "送る*", true},
      {"送る > デスクトップ", "*", true},
      {"送る > デスクトップ", "*>*>*", false},
      {"a > b > c", "*>*>*", true},
      {"abc", "a*c*", true},
      {"abc", "a*d", false},
      {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(match(c.entry, c.want), c.hit) << c.entry << " / " << c.want;
}

}  // namespace
}  // namespace zelmo
