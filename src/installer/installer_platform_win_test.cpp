// The install's Windows side against the system (under Wine in the tests): a
// file another process holds is "in use" and is set aside and replaced by the
// install, the special folders are found, and shortcuts are made.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "installer/file_replace.h"
#include "installer/install.h"
#include "installer/installer_platform.h"
#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

// Holds a file open as a running program holds its own: read, and no other
// opener may write or delete it, or give it another name.
class Held {
 public:
  explicit Held(const fs::path& path)
      : h_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Held() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

TEST(InUseWindows, AHeldFileCannotBeRenamedAndIsInUse) {
  TempDir dir;
  const fs::path exe = dir / "zelmo_app.exe";
  put_file(exe, "program");
  EXPECT_FALSE(in_use(dir / "missing.exe"));
  EXPECT_FALSE(in_use(exe));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"zelmo_app.exe"});  // no ".chk" left
  {
    Held held(exe);
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(in_use(exe));
  }
  EXPECT_FALSE(in_use(exe));
  EXPECT_EQ(read_bytes(exe), "program");
}

TEST(ReplaceWindows, AHeldTargetIsRefusedAsAccessDeniedAndStaysWhole) {
  TempDir dir;
  put_file(dir / "new.html", "new");
  put_file(dir / "zelmo.html", "old");
  Held held(dir / "zelmo.html");
  ASSERT_TRUE(held.ok());
  try {
    copy_replacing(dir / "new.html", dir / "zelmo.html");
    FAIL() << "a held file was replaced";
  } catch (const FileError& e) {
    EXPECT_TRUE(e.access_denied()) << e.what();
  }
  EXPECT_EQ(read_bytes(dir / "zelmo.html"), "old");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"new.html", "zelmo.html"}));
}

TEST(InstallWindows, AFileHeldWithoutSharingEndsTheInstallNamingIt) {
  TempDir dir;
  const fs::path payload = dir / "payload";
  put_file(payload / "zelmo_app.exe", "program");
  put_file(payload / "_internal" / "zelmo.html", "page v2");
  const fs::path target = dir / "tools" / path_from_utf8("ゼルモ");
  InstallSystem sys;
  sys.special_folder = [](std::string_view) { return std::string(); };
  InstallerSettings opts;
  do_install(
      payload, path_to_utf8(target), opts, [](const std::string&) {}, sys);

  put_file(payload / "_internal" / "zelmo.html", "page v3");
  Held held(target / "_internal" / "zelmo.html");
  ASSERT_TRUE(held.ok());
  try {
    do_install(
        payload, path_to_utf8(target), opts, [](const std::string&) {}, sys);
    FAIL() << "the install went on";
  } catch (const InstallError& e) {
    const std::string head = "上書きできませんでした（別のプロセスが使用中）:\n  " +
                             path_to_utf8(target / "_internal" / "zelmo.html") + "\n";
    EXPECT_EQ(std::string(e.what()).substr(0, head.size()), head) << e.what();
  }
  EXPECT_EQ(read_bytes(target / "_internal" / "zelmo.html"), "page v2");
}

TEST(ShortcutsWindows, SpecialFoldersAndAShortcutFile) {
  for (const char* name : {"Desktop", "Programs", "Startup"})
    EXPECT_FALSE(special_folder(name).empty()) << name;
  EXPECT_EQ(special_folder("Documents"), "");

  TempDir dir;
  const fs::path exe = dir.path() / path_from_utf8("ゼルモ") / "zelmo_app.exe";
  put_file(exe, "program");
  const fs::path link = dir.path() / path_from_utf8("ゼルモ.lnk");
  // Made, a shell link file (its header's size field); not made (the shell
  // under Wine saves nothing), nothing under the name and no success claimed.
  if (make_shortcut(link, exe, exe.parent_path(), program_icon(exe))) {
    const std::string bytes = read_bytes(link);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4c\x00\x00\x00", 4));
  } else {
    EXPECT_FALSE(fs::exists(link));
  }
}

}  // namespace
}  // namespace zelmo::installer
