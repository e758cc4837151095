// The install's Linux side against the real system: a running program found
// through /proc, the XDG folders read afresh, shortcuts the desktop accepts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/file_io.h"
#include "common/process.h"
#include "installer/installer_platform.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

namespace fs = std::filesystem;
using testing::put_file;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;

// Both programs are copies of /bin/sleep with the same bytes but different inodes. in_use compares
// device and inode, so starting one must not mark the other, and a name that cannot be read with
// stat counts as not in use.
TEST(InUse, OnlyTheRunningProgramFileItself) {
  TempDir dir;
  const fs::path program = dir / "zelmo_app";
  fs::copy_file("/bin/sleep", program);
  const fs::path other = dir / "other";
  fs::copy_file("/bin/sleep", other);
  EXPECT_FALSE(in_use(program));
  EXPECT_FALSE(in_use(dir / "missing"));
  {
    testing::ChildProcess running({program.string(), "30"}, {});
    bool seen = false;
    // The child's /proc link names this copy only once it has started executing it, so a single
    // check could come too early. 500 tries of 10 ms allow about 5 seconds.
    for (int i = 0; i < 500 && !seen; ++i) {
      seen = in_use(program);
      if (!seen) usleep(10000);
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(in_use(other));  // the same bytes are not the same file
    running.kill();
  }
  // A killed process can stay visible in /proc for a moment, so the test gives the link time to go
  // before it demands false.
  for (int i = 0; i < 500 && in_use(program); ++i) usleep(10000);
  EXPECT_FALSE(in_use(program));
}

TEST(SpecialFolders, FollowTheXdgFoldersOfTheMoment) {
  TempDir home;
  // HOME points into the temporary folder, so the expected paths do not depend on the real user's
  // desktop. With both XDG variables absent, special_folder has to use its defaults under HOME.
  ScopedEnv h("HOME", path_to_utf8(home.path()));
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(special_folder("Desktop"), path_to_utf8(home / "Desktop"));
  EXPECT_EQ(special_folder("Programs"), path_to_utf8(home / ".local/share/applications"));
  EXPECT_EQ(special_folder("Startup"), path_to_utf8(home / ".config/autostart"));
  EXPECT_EQ(special_folder("Documents"), "");

  // A desktop folder moved elsewhere, read again without a restart.
  fs::create_directories(home.path() / path_from_utf8("デスクトップ"));
  put_file(home / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n");
  EXPECT_EQ(special_folder("Desktop"), path_to_utf8(home.path() / path_from_utf8("デスクトップ")));
  // xdg_base takes a variable only when its value starts with "/", which these do. They replace
  // the defaults checked above, so Programs becomes data/applications without .local/share.
  ScopedEnv c2("XDG_CONFIG_HOME", path_to_utf8(home / "cfg"));
  ScopedEnv d2("XDG_DATA_HOME", path_to_utf8(home / "data"));
  EXPECT_EQ(special_folder("Programs"), path_to_utf8(home / "data/applications"));
  EXPECT_EQ(special_folder("Startup"), path_to_utf8(home / "cfg/autostart"));
}

TEST(Shortcuts, AreValidDesktopEntriesThatStartTheProgram) {
  TempDir dir;
  // The space and the Japanese letters in the folder name make the entry's quoting and encoding
  // part of the test.
  const fs::path target = dir.path() / path_from_utf8("アプリ 1") / "zelmo_app";
  // The script writes into its current folder, so finding started.txt beside it shows that the
  // entry's working folder was applied as well as its command.
  put_file(target, "#!/bin/sh\necho started > \"$(pwd)/started.txt\"\n");
  fs::permissions(target, fs::perms::owner_all);
  const fs::path icon = dir.path() / path_from_utf8("アプリ 1") / "_internal" / "zelmo.png";
  put_file(icon, "png");
  const fs::path link = dir / "apps" / path_from_utf8("ゼルモ.desktop");
  ASSERT_TRUE(make_shortcut(link, target, target.parent_path(), icon));
  const std::string text = read_bytes(link);
  EXPECT_NE(text.find("Name=ゼルモ\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=" + path_to_utf8(icon) + "\n"), std::string::npos);
  EXPECT_TRUE((fs::status(link).permissions() & fs::perms::owner_exec) != fs::perms::none);
  if (::access("/usr/bin/desktop-file-validate", X_OK) == 0) {
    EXPECT_EQ(run_and_wait({"/usr/bin/desktop-file-validate", link.string()}, "", 30), 0) << text;
  }
  // The desktop's own launcher reads it and starts the program in its folder.
  if (::access("/usr/bin/gio", X_OK) == 0) {
    ASSERT_EQ(run_and_wait({"/usr/bin/gio", "launch", link.string()}, "", 30), 0);
    // The launcher may return before the script has written its file, hence the wait of up to
    // about 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(target.parent_path() / "started.txt"); ++i)
      usleep(10000);
    EXPECT_TRUE(fs::exists(target.parent_path() / "started.txt"));
  }
  // The parent of this link is the shortcut file made above. The folder cannot be created, the
  // write then throws, and make_shortcut has to turn that into false.
  EXPECT_FALSE(make_shortcut(dir / "apps" / path_from_utf8("ゼルモ.desktop") / "inside", target,
                             dir.path(), icon));
}

}  // namespace
}  // namespace zelmo::installer
