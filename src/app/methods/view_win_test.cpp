// lnk_folder through the shell's automation object: a shortcut to a folder
// answers the folder, one to a file answers "". The tests' Wine makes
// shortcut objects without TargetPath; there both answer "" with one "[lnk]"
// line each, and the folder case is left to Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/methods/view.h"
#include "common/file_io.h"
#include "files/shell_link_writer_test.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

using testing::LinkFixture;
using testing::LinkText;

int lnk_log_lines(const AppContext& ctx) {
  const std::string log = read_file(ctx.data_file("zelmo_app.log")).value_or("");
  int count = 0;
  for (std::size_t at = log.find("[lnk]"); at != std::string::npos; at = log.find("[lnk]", at + 1))
    ++count;
  return count;
}

std::string shortcut_to(const std::string& target) {
  LinkFixture link;
  link.with_link_info = true;
  link.unicode_info = true;
  link.local_base_path = LinkText{"C:\\x", target};
  link.common_path_suffix = LinkText{"", ""};
  return testing::shell_link_bytes(link);
}

TEST(LnkFolderWin, AnswersTheTargetOnlyWhenItIsAFolder) {
  testing::TempDir dir;
  const std::string folder = path_to_utf8(dir.path());
  std::filesystem::create_directory(path_from_utf8(folder + "\\資料"));
  testing::write_bytes(path_from_utf8(folder + "\\memo.txt"), "x");
  testing::write_bytes(path_from_utf8(folder + "\\資料.lnk"), shortcut_to(folder + "\\資料"));
  testing::write_bytes(path_from_utf8(folder + "\\memo.lnk"), shortcut_to(folder + "\\memo.txt"));
  const AppContext ctx(dir.path());

  EXPECT_EQ(lnk_folder(ctx, folder + "\\memo.lnk"), "");
  if (testing::under_wine()) {
    EXPECT_EQ(lnk_folder(ctx, folder + "\\資料.lnk"), "");
    EXPECT_EQ(lnk_log_lines(ctx), 2);
    GTEST_SKIP() << "no TargetPath under the tests' Wine; Windows answers the folder";
  }
  EXPECT_EQ(lnk_folder(ctx, folder + "\\資料.lnk"), folder + "\\資料");
  EXPECT_EQ(lnk_log_lines(ctx), 0);
}

}  // namespace
}  // namespace zelmo
