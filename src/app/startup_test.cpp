// The program's own switches and the failure report's shortening.
#include "app/startup.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(LaunchOptions, ServeSwitchAndTheRest) {
  struct Case {
    std::vector<std::string> argv;
    bool serve;
    int port;
    std::vector<std::string> rest;
  };
  // A port that is no number or is out of range, such as "abc" or 70000, still turns serving on
  // and leaves port 0. "--served" is neither the exact switch nor has the "--serve=" prefix, so it
  // stays with the other arguments.
  const Case cases[] = {
      {{}, false, 0, {}},
      {{"/home/a"}, false, 0, {"/home/a"}},
      {{"--serve"}, true, 0, {}},
      {{"--serve=8123", "/x"}, true, 8123, {"/x"}},
      {{"/x", "--serve=abc"}, true, 0, {"/x"}},
      {{"--serve=70000"}, true, 0, {}},
      {{"-v", "--served"}, false, 0, {"-v", "--served"}},
  };
  for (const Case& c : cases) {
    LaunchOptions o = parse_launch_options(c.argv);
    EXPECT_EQ(o.serve, c.serve);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.args, c.rest);
  }
}

TEST(LastCharacters, CountsCharactersNotBytes) {
  EXPECT_EQ(last_characters("abc", 5), "abc");
  EXPECT_EQ(last_characters("起動できません", 3), "ません");
  std::string report(2000, 'x');
  report += "日本語";
  std::string tail = last_characters(report, 1500);
  // The last 1500 characters are 1497 of "x" and three Japanese ones of three UTF-8 bytes each,
  // 1506 bytes in all.
  EXPECT_EQ(tail.size(), 1497u + 9u);
  EXPECT_TRUE(tail.ends_with("日本語"));
}

}  // namespace
}  // namespace zelmo
