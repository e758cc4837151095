// The built program folder as it ships: the commented settings file beside the
// executable reads cleanly and gives exactly the built-in defaults, and the
// program started from a copy of the folder logs into that copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/file_io.h"
#include "config/settings.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;

TEST(ShippedSettingsFile, ReadsCleanlyAndHoldsTheDefaults) {
  TempDir dir;
  // The shipped file is read from a copy, so that a log written beside it lands in the temporary
  // folder and not in the source tree.
  fs::copy_file(fs::path(ZELMO_SOURCE_DIR) / "resources" / "zelmo_app.ini",
                dir.path() / "zelmo_app.ini");
  AppContext ctx(dir.path());
  IniResult got = read_ini(ctx);
  // A missing log stands for a reading without complaints. gtest evaluates the streamed text only
  // when the check fails, so read_bytes is not asked for a file that is absent.
  EXPECT_FALSE(fs::exists(dir / "zelmo_app.log")) << read_bytes(dir / "zelmo_app.log");

  // The fields are compared one by one, so a new setting is covered only once it gets its own line
  // below. Changing a default in the code or in the shipped file alone fails here.
  const Settings defaults;
  const Settings& s = got.settings;
  EXPECT_EQ(s.width, defaults.width);
  EXPECT_EQ(s.height, defaults.height);
  EXPECT_EQ(s.theme, defaults.theme);
  EXPECT_EQ(s.bg, defaults.bg);
  EXPECT_EQ(s.bar, defaults.bar);
  EXPECT_EQ(s.timeout_sec, defaults.timeout_sec);
  EXPECT_EQ(s.show_hidden, defaults.show_hidden);
  EXPECT_EQ(s.start_folder, defaults.start_folder);
  EXPECT_EQ(s.size_timeout_sec, defaults.size_timeout_sec);
  EXPECT_EQ(s.auto_refresh_sec, defaults.auto_refresh_sec);
  EXPECT_EQ(s.lock_mode, defaults.lock_mode);
  EXPECT_EQ(s.second_launch, defaults.second_launch);
  EXPECT_EQ(s.middle_click, defaults.middle_click);
  EXPECT_EQ(s.lnk_folder, defaults.lnk_folder);
  EXPECT_EQ(s.lock_max, defaults.lock_max);
  EXPECT_EQ(s.lock_item, defaults.lock_item);
  EXPECT_EQ(s.lock_ui, defaults.lock_ui);
  EXPECT_EQ(s.editor, defaults.editor);
  EXPECT_EQ(s.pilmo, defaults.pilmo);
  EXPECT_EQ(s.recent_max, defaults.recent_max);
  EXPECT_EQ(s.grep_exts, defaults.grep_exts);
  EXPECT_EQ(s.grep_max, defaults.grep_max);
  EXPECT_EQ(s.grep_max_mb, defaults.grep_max_mb);
  EXPECT_EQ(s.grep_image_exts, defaults.grep_image_exts);
  EXPECT_EQ(s.ocr_fix, defaults.ocr_fix);
  EXPECT_EQ(s.ocr_timeout_sec, defaults.ocr_timeout_sec);
  EXPECT_EQ(s.preview, defaults.preview);
  EXPECT_EQ(s.preview_width, defaults.preview_width);
  EXPECT_EQ(s.preview_max_mb, defaults.preview_max_mb);
  EXPECT_EQ(s.bar_label, defaults.bar_label);
  EXPECT_EQ(s.title_color, defaults.title_color);
  // These lists are checked for being empty, so an example entry left active in the shipped file
  // would fail.
  EXPECT_TRUE(s.tools.empty());
  EXPECT_TRUE(s.shellmenu.empty());
  EXPECT_TRUE(got.favorites.empty());
}

TEST(ProgramFolder, CopiedFolderRunsAndLogsBesideItsExecutable) {
  TempDir dir;
  // Links are copied as links, so the copy keeps the layout of the built folder instead of holding
  // their targets twice.
  fs::copy(ZELMO_DIST_DIR, dir.path() / "app",
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // A built folder that has already been run may hold a log and a database. Copied along, they
  // would hide whether the starts below wrote the log and seeded the FAQ themselves; removing a
  // file that is absent is no error.
  fs::remove(dir.path() / "app" / "zelmo_app.log");
  fs::remove(dir.path() / "app" / "faq.db");
  // Twice: the first start puts the shipped FAQ in, the second finds it seeded.
  for (int run = 0; run < 2; ++run) {
    // The temporary and runtime folders point into the test's own folder, which keeps both starts
    // apart from a program the user may be running.
    testing::ChildProcess p(
        {(dir.path() / "app" / "zelmo_app").string(), "--serve"},
        {{"TEMP", dir.path().string()}, {"XDG_RUNTIME_DIR", dir.path().string()}, {"DISPLAY", ""}});
    // Waits up to 15 seconds for the first line. The result is empty if none came, so it is
    // asserted before it is dereferenced, and only the prefix is compared because the port varies.
    auto line = p.read_line(std::chrono::seconds(15));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->rfind("http://127.0.0.1:", 0), 0u);
    p.kill();
  }
  std::string log = read_bytes(dir.path() / "app" / "zelmo_app.log");
  // The version is written out here and has to change together with the program's.
  EXPECT_NE(log.find("[start] v1.34.0"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(dir.path() / "app" / "_internal"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "app" / "_internal" / "faq_images" /
                                  path_from_utf8("検索パネル.png")));
  // The count is part of the searched text, so adding or removing a shipped FAQ entry means
  // changing the 15 as well.
  const std::string seeded = "[faq] 初期FAQを取り込みました（15件）: ";
  const std::size_t first = log.find(seeded);
  EXPECT_NE(first, std::string::npos) << log;
  // The log holds both starts, so a second match after the first would mean the FAQ was put in
  // again.
  EXPECT_EQ(log.find(seeded, first + 1), std::string::npos) << "seeded once: " << log;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "app" / "faq.db"));
}

}  // namespace
}  // namespace zelmo
