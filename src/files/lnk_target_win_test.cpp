// Shortcuts read through the shell's automation object: a shortcut written
// byte by byte as Windows writes one gives its target, alone and in a batch.
// The tests' Wine creates shortcut objects but has no TargetPath; there the
// logged failure is the answer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/app_context.h"
#include "common/file_io.h"
#include "files/lnk_target.h"
#include "files/shell_link_writer_test.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

using testing::LinkFixture;
using testing::LinkText;

// The log's "[lnk]" lines, one string each.
std::vector<std::string> lnk_log_lines(const AppContext& ctx) {
  std::vector<std::string> lines;
  const std::string log = read_file(ctx.data_file("zelmo_app.log")).value_or("");
  for (std::size_t at = log.find("[lnk]"); at != std::string::npos; at = log.find("[lnk]", at + 1))
    lines.push_back(log.substr(at, log.find("\r\n", at) - at));
  return lines;
}

TEST(LnkTargetWin, ShortcutsGiveTheirTargets) {
  testing::TempDir dir;
  const std::string folder = path_to_utf8(dir.path());
  const std::string target = folder + "\\資料.txt";
  testing::write_bytes(path_from_utf8(target), "x");
  LinkFixture link;
  link.with_link_info = true;
  link.unicode_info = true;
  link.local_base_path = LinkText{"C:\\x", target};
  link.common_path_suffix = LinkText{"", ""};
  const std::string shortcut = folder + "\\報告.lnk";
  testing::write_bytes(path_from_utf8(shortcut), testing::shell_link_bytes(link));
  const AppContext ctx(dir.path());

  if (testing::under_wine()) {
    EXPECT_EQ(lnk_target(ctx, shortcut), "");
    const std::map<std::string, std::string> unread{{shortcut, ""}};
    EXPECT_EQ(lnk_targets(ctx, {shortcut}), unread);
    const std::vector<std::string> lines = lnk_log_lines(ctx);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind("[lnk] 読めません: TargetPath: ", 0), 0u) << line;
      EXPECT_NE(line.find(shortcut), std::string::npos) << line;
    }
    GTEST_SKIP() << "no TargetPath under the tests' Wine; Windows answers the target";
  }
  EXPECT_EQ(lnk_target(ctx, shortcut), target);
  const std::map<std::string, std::string> expected{{shortcut, target}};
  EXPECT_EQ(lnk_targets(ctx, {shortcut}), expected);
  EXPECT_TRUE(lnk_log_lines(ctx).empty());
}

}  // namespace
}  // namespace zelmo
