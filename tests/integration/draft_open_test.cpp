// The draft file of a feedback mail opened by the desktop for real: a
// recorder program is the default application for mail messages and writes
// each start to a file, so the path it was given and the program's name in
// the answer are what the user's desktop would see.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/file_io.h"
#include "feedback/desktop_mail.h"
#include "feedback/feedback.h"
#include "feedback/feedback_send.h"
#include "support/recorder_desktop.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

class DraftOpen : public ::testing::Test {
 protected:
  // GIO reads its folders once per process: the private desktop comes first.
  static void SetUpTestSuite() { desk_ = new testing::RecorderDesktop({"message/rfc822"}, false); }
  static void TearDownTestSuite() { delete desk_; }
  void SetUp() override {
    ASSERT_EQ(fs::path(g_get_user_data_dir()), desk_->data_folder())
        << "GIO was used before this suite could give it private folders";
    desk_->forget_calls();
  }
  static testing::RecorderDesktop* desk_;
};

testing::RecorderDesktop* DraftOpen::desk_ = nullptr;

TEST_F(DraftOpen, MailProgramOfTheDesktopOpensTheDraft) {
  EXPECT_EQ(feedback::_assoc_exe(".eml"), "recorder");

  TempDir here;
  fs::create_directories(here / "_internal");
  feedback::reset_settings();
  feedback::use_context(AppContext(here.path()));
  write_bytes(here / "feedback.ini",
              "[settings]\nmail_method = eml\nmail_to = to@example.jp\n"
              "send_teams = no\nsave_dir = " +
                  path_to_utf8(here / "copies") + "\n");
  const json r = feedback::send({{"title", "保存できない"}, {"body", "本文"}});
  feedback::reset_settings();

  ASSERT_EQ(r["ok"], true) << r.dump();
  const fs::path draft =
      path_from_utf8(r["folder"].get<std::string>()) / path_from_utf8("問合せ.eml");
  EXPECT_EQ(r["mail"]["message"],
            "メールの下書きを開きました（recorder）。内容を確かめて送信してください。／窓が出てこ"
            "ないときは、この下書きを直接開いてください: " +
                path_to_utf8(draft));
  const auto calls = desk_->calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].back(), path_to_utf8(draft));
}

}  // namespace
}  // namespace zelmo
