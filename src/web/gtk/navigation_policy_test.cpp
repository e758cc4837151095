// Which addresses the desktop window lets its web view load.
#include "web/gtk/navigation_policy.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

constexpr std::string_view PAGE = "file:///opt/zelmo/_internal/zelmo.html";

TEST(JudgeNavigation, ThePageItselfAndBlankFramesStay) {
  for (std::string_view uri :
       {PAGE, std::string_view("file:///opt/zelmo/_internal/zelmo.html#list"),
        std::string_view("file:///opt/zelmo/_internal/zelmo.html?x=1"),
        std::string_view("about:blank"), std::string_view("about:srcdoc")})
    EXPECT_EQ(judge_navigation(uri, PAGE), NavigationVerdict::allow) << uri;
}

TEST(JudgeNavigation, WebLinksGoToTheBrowser) {
  for (std::string_view uri :
       {"http://example.com/", "https://example.com/a?b#c", "HTTPS://EXAMPLE.COM"})
    EXPECT_EQ(judge_navigation(uri, PAGE), NavigationVerdict::external) << uri;
}

TEST(JudgeNavigation, EverythingElseIsRefused) {
  for (std::string_view uri : {
           "file:///opt/zelmo/_internal/zelmo.html.bak",  // shares the page's prefix
           "file:///opt/zelmo/_internal/other.html",
           "file:///etc/passwd",
           "data:text/html,<p>x</p>",
           "javascript:alert(1)",
           "ftp://example.com/",
           "httpx://example.com/",
           "about:config",
           "",
       })
    EXPECT_EQ(judge_navigation(uri, PAGE), NavigationVerdict::refuse) << uri;
  // A window without a page URL allows no file at all.
  EXPECT_EQ(judge_navigation("file:///x.html", ""), NavigationVerdict::refuse);
}

}  // namespace
}  // namespace zelmo
