// The top menu name of a context-menu item path and the normal form of a
// title-bar colour.
#include "app/menu_top.h"

#include <gtest/gtest.h>

#include <utility>

namespace zelmo {
namespace {

TEST(MenuTop, FirstLevelWithoutAcceleratorMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"InfoCage FileShell > 解除", "infocage fileshell"},
      {"InfoCage FileShell(&I) > 解除", "infocage fileshell"},
      {"InfoCage FileShell(I)>解除", "infocage fileshell"},
      {" 送る(&N) ", "送る"},
      {"共有(&あ)", "共有"},
      {"A&&B (x)", "ab"},
      {"Tools (&12)", "tools (12)"},
      {"7-Zip > 開く", "7-zip"},
      {"", ""},
  };
  for (auto [in, want] : cases) EXPECT_EQ(_menu_top(in), want) << in;
}

TEST(TitleValue, NormalForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"#AABBCC", "#aabbcc"}, {" off ", "off"},    {"AUTO", "auto"}, {"blue", "auto"},
      {"#abc", "auto"},       {"#gg0000", "auto"}, {"", "auto"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(_title_value(in), want) << in;
}

}  // namespace
}  // namespace zelmo
