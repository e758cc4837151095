// lnk_icons against real files: shortcuts (a .lnk file, a symbolic link, an
// Internet shortcut, a desktop link) answer their target, whether it is a folder, and their
// own icon with the arrow; other items their icon alone; an unreadable
// shortcut still an icon; names that would leave the folder nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/methods/icons.h"
#include "common/file_io.h"
#include "files/shell_link_writer_test.h"
#include "icons/png_reader_test.h"
#include "icons/shell_icon.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(IconMethodsLinuxTest, LnkIconsAnswerTargetsFoldersAndIcons) {
  TempDir dir;
  const AppContext ctx(dir.path());
  const fs::path shown = dir / "一覧";
  fs::create_directories(shown / "資料");
  testing::LinkFixture to_folder;
  to_folder.relative_path = ".\\資料";
  testing::write_bytes(shown / "資料 - ショートカット.lnk", testing::shell_link_bytes(to_folder));
  fs::create_directory_symlink(shown / "資料", shown / "近道");
  testing::write_bytes(shown / "壊れた.LNK", "not a shell link");
  testing::write_bytes(shown / "site.url", "[InternetShortcut]\nURL=https://example.jp/\n");
  testing::write_bytes(shown / "memo.txt", "hello\n");
  testing::write_bytes(shown / "資料.desktop", "[Desktop Entry]\nType=Link\nURL=file://" +
                                                   path_to_utf8(shown / "資料") + "\n");

  const json out = lnk_icons_json(ctx, path_to_utf8(shown),
                                  {"資料 - ショートカット.lnk", "近道", "壊れた.LNK", "site.url",
                                   "memo.txt", "資料", "memo.txt", "gone.lnk", "資料.desktop"},
                                  32);
  ASSERT_TRUE(out.is_object());
  EXPECT_EQ(out.size(), 8u);
  const std::string folder_path = path_to_utf8(shown / "資料");
  const std::string folder_icon = out.at("資料").at("img");
  const struct {
    const char* name;
    std::string t;
    bool d;
    bool arrow;
  } cases[] = {
      {"資料 - ショートカット.lnk", folder_path, true, true},
      {"壊れた.LNK", "", false, true},
      {"site.url", "https://example.jp/", false, true},
      {"memo.txt", "", false, false},
      {"資料", "", false, false},
      {"近道", folder_path, true, true},
      {"資料.desktop", folder_path, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json& r = out.at(c.name);
    EXPECT_EQ(r.at("t"), c.t);
    EXPECT_EQ(r.at("d"), c.d);
    const auto png = testing::decode_icon(r.at("img").get<std::string>());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 32u);
    EXPECT_EQ(png->colour_type, 6);
    EXPECT_TRUE(png->some_transparency());
    if (c.arrow) EXPECT_EQ(png->alpha(0, 31), 255);
  }
  EXPECT_NE(out.at("資料 - ショートカット.lnk").at("img"), folder_icon);
  EXPECT_NE(out.at("近道").at("img"), folder_icon);
  // A vanished shortcut: no target, no icon, still a record.
  EXPECT_EQ(out.at("gone.lnk"), (json{{"t", ""}, {"d", false}, {"img", ""}}));
}

TEST(IconMethodsLinuxTest, LnkIconsTakeTheFirst500NamesAndTheDenseSide) {
  TempDir dir;
  const AppContext ctx(dir.path());
  testing::write_bytes(dir / "a.txt", "a");
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("n" + std::to_string(i));
  names[0] = "a.txt";
  const json out = lnk_icons_json(ctx, path_to_utf8(dir.path()), names, 64);
  EXPECT_EQ(out.size(), 500u);
  EXPECT_TRUE(out.contains("n499"));
  EXPECT_FALSE(out.contains("n500"));
  const auto png = testing::decode_icon(out.at("a.txt").at("img").get<std::string>());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 64u);
}

// The page names items of the folder it shows; a name that climbs out of it
// or reaches into a subfolder reads nothing there.
TEST(IconMethodsLinuxTest, NamesThatLeaveTheFolderReadNothing) {
  TempDir dir;
  const AppContext ctx(dir.path());
  fs::create_directories(dir / "shown" / "sub");
  testing::LinkFixture to_folder;
  to_folder.relative_path = ".";
  testing::write_bytes(dir / "outside.lnk", testing::shell_link_bytes(to_folder));
  testing::write_bytes(dir / "shown" / "sub" / "inner.lnk", testing::shell_link_bytes(to_folder));
  const json out = lnk_icons_json(ctx, path_to_utf8(dir / "shown"),
                                  {"../outside.lnk", "sub/inner.lnk", "..", ".", ""}, 32);
  ASSERT_EQ(out.size(), 5u);
  for (const auto& [name, r] : out.items())
    EXPECT_EQ(r, (json{{"t", ""}, {"d", false}, {"img", ""}})) << name;
  // A folder that is no full path reads nothing in the working folder.
  struct WorkingFolder {
    fs::path was = fs::current_path();
    explicit WorkingFolder(const fs::path& p) { fs::current_path(p); }
    ~WorkingFolder() { fs::current_path(was); }
  } in_dir(dir.path());
  for (const char* folder : {"", "shown/.."}) {
    const json here = lnk_icons_json(ctx, folder, {"outside.lnk"}, 32);
    EXPECT_EQ(here.at("outside.lnk"), (json{{"t", ""}, {"d", false}, {"img", ""}})) << folder;
  }
}

}  // namespace
}  // namespace zelmo
