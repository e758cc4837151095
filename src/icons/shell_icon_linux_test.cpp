// Icons from the desktop's icon theme, read back as PNG: type icons of a text
// file, a folder and a file without extension differ; items show their
// content's icon; links and shortcut files carry the arrow; the dense side is
// 64 pixels; bridge threads may ask at once, with no display needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "icons/png_reader_test.h"
#include "icons/shell_icon.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A well-formed RGBA icon of `side` pixels with some transparency.
void expect_icon(const std::string& answer, std::uint32_t side) {
  const auto png = testing::decode_icon(answer);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, side);
  EXPECT_EQ(png->height, side);
  EXPECT_EQ(png->colour_type, 6);
  EXPECT_TRUE(png->some_transparency());
}

TEST(ShellIconLinuxTest, TypeIconsOfTextFolderAndBareFileDiffer) {
  TempDir dir;
  const AppContext ctx(dir.path());
  IconCaches caches(_shell_icon);
  const std::string txt = caches.type(ctx, "txt", ICON_SIZE);
  const std::string folder = caches.type(ctx, "/", ICON_SIZE);
  const std::string bare = caches.type(ctx, "", ICON_SIZE);
  for (const std::string* icon : {&txt, &folder, &bare}) expect_icon(*icon, ICON_SIZE);
  EXPECT_NE(txt, folder);
  EXPECT_NE(txt, bare);
  EXPECT_NE(folder, bare);
  expect_icon(caches.type(ctx, "txt", ICON_SIZE_HIDPI), ICON_SIZE_HIDPI);
}

TEST(ShellIconLinuxTest, ItemsShowTheirContentAndLinksTheArrow) {
  TempDir dir;
  const AppContext ctx(dir.path());
  IconCaches caches(_shell_icon);
  fs::create_directory(dir / "資料");
  fs::create_directory_symlink(dir / "資料", dir / "近道");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  testing::write_bytes(dir / "memo.txt", "hello\n");
  testing::write_bytes(dir / "site.url", "[InternetShortcut]\r\nURL=https://example.jp/\r\n");
  auto item = [&](const char* name) {
    return caches.item(ctx, path_to_utf8(dir / name), ICON_SIZE);
  };

  const std::string folder = item("資料");
  const std::string link = item("近道");
  const std::string memo = item("memo.txt");
  const std::string site = item("site.url");
  const std::string dangling = item("dangling");
  for (const std::string* icon : {&folder, &link, &memo, &site, &dangling})
    expect_icon(*icon, ICON_SIZE);
  EXPECT_EQ(folder, caches.type(ctx, "/", ICON_SIZE));
  EXPECT_EQ(memo, caches.type(ctx, "txt", ICON_SIZE));
  // The link is the folder's picture with the arrow's box opaque in the
  // lower-left corner.
  EXPECT_NE(link, folder);
  const auto link_png = testing::decode_icon(link);
  const auto folder_png = testing::decode_icon(folder);
  ASSERT_TRUE(link_png && folder_png);
  EXPECT_EQ(link_png->alpha(0, ICON_SIZE - 1), 255);
  EXPECT_EQ(link_png->rgba.substr(0, ICON_SIZE * 4 * 8),
            folder_png->rgba.substr(0, ICON_SIZE * 4 * 8))
      << "the top rows stay the folder's";
  EXPECT_NE(site, memo);
  EXPECT_EQ(testing::decode_icon(site)->alpha(0, ICON_SIZE - 1), 255);
  EXPECT_FALSE(read_file(dir / "zelmo_app.log")) << "no icon failed";
}

// Bridge calls arrive on threads of their own; with the extraction lock they
// all get whole icons, the same for the same type.
TEST(ShellIconLinuxTest, ThreadsAskingAtOnceGetWholeIcons) {
  TempDir dir;
  const AppContext ctx(dir.path());
  IconCaches caches(_shell_icon);
  const std::vector<std::string> exts = {"pdf", "xlsx", "png", "zip", "html", "csv", "mp3", "docx"};
  std::vector<std::future<std::vector<std::string>>> workers;
  for (int t = 0; t < 4; ++t)
    workers.push_back(std::async(std::launch::async, [&] {
      std::vector<std::string> out;
      for (const std::string& e : exts) out.push_back(caches.type(ctx, e, ICON_SIZE));
      return out;
    }));
  std::vector<std::vector<std::string>> answers;
  for (auto& w : workers) answers.push_back(w.get());
  for (const auto& a : answers) {
    EXPECT_EQ(a, answers.front());
    for (const std::string& icon : a) expect_icon(icon, ICON_SIZE);
  }
}

}  // namespace
}  // namespace zelmo
