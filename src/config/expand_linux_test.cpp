// The real lookup of known folders on Linux: the XDG user directories of a
// private home, the one registered there winning when it exists and differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/expand.h"
#include "config/known_folder.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// A private home with its own XDG user directories.
struct XdgHome {
  TempDir home;
  ScopedEnv home_var{"HOME", home.path().string()};
  ScopedEnv config_var{"XDG_CONFIG_HOME", static_cast<const std::string*>(nullptr)};
  AppContext ctx{home.path()};
  XdgHome() {
    reset_known_folder_cache();
    fs::create_directories(home / ".config");
  }
  ~XdgHome() { reset_known_folder_cache(); }
  std::string log() const {
    auto p = home / "zelmo_app.log";
    return fs::exists(p) ? read_bytes(p) : std::string();
  }
};

TEST(KnownFolder, RegisteredXdgLocationWinsWhenItExistsAndDiffers) {
  XdgHome h;
  fs::create_directories(h.home / "Cloud" / "書類");
  write_bytes(h.home / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Cloud/書類\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/NotThere\"\n");
  const std::string home = h.home.path().string();

  EXPECT_EQ(known_folder(h.ctx, "Documents"), home + "/Cloud/書類");
  EXPECT_EQ(known_folder(h.ctx, "Downloads"), home + "/Downloads");  // registered one is missing
  EXPECT_EQ(expand(h.ctx, "$HOME/Documents/報告"), home + "/Cloud/書類/報告");
  EXPECT_EQ(expand(h.ctx, "~/Documents"), home + "/Cloud/書類");
  EXPECT_EQ(expand(h.ctx, "~/Downloads/x"), home + "/Downloads/x");
  EXPECT_EQ(expand(h.ctx, "~/documents/x"), home + "/documents/x");  // case counts here

  std::string log = h.log();
  EXPECT_NE(log.find("[known] Documents: 問い合わせ=" + home + "/Documents 登録=" + home +
                     "/Cloud/書類 → " + home + "/Cloud/書類\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[known] Downloads: 問い合わせ=" + home + "/Downloads 登録=" + home +
                     "/NotThere → " + home + "/Downloads\r\n"),
            std::string::npos)
      << log;
  // Cached for the life of the process: asked once, logged once.
  EXPECT_EQ(log.find("[known] Documents", log.find("[known] Documents") + 1), std::string::npos);
}

TEST(KnownFolder, NoUserDirsFileAnswersTheStandardPlaceAndLogsDashes) {
  XdgHome h;
  const std::string home = h.home.path().string();
  EXPECT_EQ(known_folder(h.ctx, "Desktop"), home + "/Desktop");
  EXPECT_NE(h.log().find("[known] Desktop: 問い合わせ=" + home + "/Desktop 登録=- → " + home +
                         "/Desktop"),
            std::string::npos)
      << h.log();
}

}  // namespace
}  // namespace zelmo
