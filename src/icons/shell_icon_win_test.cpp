// The shell's own icons through SHGetFileInfoW and GDI, where the shell gives
// them (Wine's may not): a type icon read back as a 32-bit RGBA PNG.
#include <gtest/gtest.h>

#include <string>

#include "icons/png_reader_test.h"
#include "icons/shell_icon.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

TEST(ShellIconWinTest, TypeIconOfTextFilesIsAnRgbaPng) {
  testing::TempDir dir;
  const AppContext ctx(dir.path());
  IconCaches caches(_shell_icon);
  const std::string txt = caches.type(ctx, "txt", ICON_SIZE);
  if (txt.empty()) GTEST_SKIP() << "this shell gives no icon for .txt files";
  const auto png = testing::decode_icon(txt);
  ASSERT_TRUE(png);
  EXPECT_GT(png->width, 0u);
  EXPECT_LE(png->width, 256u);
  EXPECT_EQ(png->colour_type, 6);
  EXPECT_EQ(png->rgba.size(), std::size_t{png->width} * png->height * 4);
  const std::string folder = caches.type(ctx, "/", ICON_SIZE);
  if (!folder.empty()) {
    EXPECT_NE(folder, txt);
  }
}

}  // namespace
}  // namespace zelmo
