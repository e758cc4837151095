// Names that are not UTF-8, as archives made on Windows leave them (Shift_JIS
// bytes), through the page's methods with their arguments and answers passed
// as JSON text, as the transports do: the listing must answer valid JSON, and
// every method must reach the very file or folder whose name it was given.
// Real files, the real freedesktop.org Trash (GIO) in a private data folder,
// and a recorder program standing in for the desktop's applications.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/api.h"
#include "common/file_io.h"
#include "common/text.h"
#include "support/recorder_desktop.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using Lines = std::vector<std::string>;

// テスト.txt and 資料 in Shift_JIS.
const std::string FILE_NAME = "\x83\x65\x83\x58\x83\x67.txt";
const std::string FOLDER_NAME = "\x8E\x91\x97\xBF";

std::string u8(const fs::path& p) { return path_to_utf8(p); }

// The bytes of a path as the system holds them.
const std::string& raw(const fs::path& p) { return p.native(); }

class NonUtf8Names : public ::testing::Test {
 protected:
  // GIO reads its data and configuration folders once per process: the
  // private ones (the Trash, the recorder as the application for text files
  // and folders) are set before anything here asks GIO.
  static void SetUpTestSuite() {
    desk_ = new testing::RecorderDesktop({"text/plain", "inode/directory"}, true);
    fs::create_directories(root() / "app");
  }
  static void TearDownTestSuite() { delete desk_; }

  NonUtf8Names() { api_.register_methods(bridge_); }

  void SetUp() override {
    // Never let a test send files to the real user's Trash.
    ASSERT_EQ(fs::path(g_get_user_data_dir()), root() / "data")
        << "GIO was used before this suite could give it private folders";
    forget_calls();
  }

  // No recorded starts and no settings file: the next start is counted alone.
  static void forget_calls() {
    desk_->forget_calls();
    fs::remove(root() / "app/zelmo_app.ini");
  }

  static fs::path root() { return desk_->root(); }

  // One call as the page makes it: the arguments and the answer cross as
  // JSON text, and an answer that is not valid UTF-8 fails to cross.
  json call(const std::string& method, const json& args) {
    const CallOutcome out = bridge_.call(method, json::parse(args.dump()));
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << method << ": " << out.error;
    return json::parse(out.value.dump());
  }

  // The listed names of `folder`.
  std::vector<std::string> names_in(const fs::path& folder) {
    const json listing = call("list_dir", json::array({u8(folder), true}));
    std::vector<std::string> names;
    for (const json& item : listing.at("items")) names.push_back(item.at("name"));
    return names;
  }

  static std::vector<Lines> calls(size_t count) { return desk_->calls(count); }

  AppContext ctx_{root() / "app"};
  Api api_{ctx_, false, ""};
  Bridge bridge_;

 private:
  static inline testing::RecorderDesktop* desk_ = nullptr;
};

// A folder with the two names, the folder holding a file and a subfolder of
// the same Shift_JIS names: 5 + 7 bytes in two files, one folder below.
void make_fixture(const fs::path& dir) {
  write_bytes(dir / FILE_NAME, "abc");
  fs::create_directories(dir / FOLDER_NAME / FOLDER_NAME);
  write_bytes(dir / FOLDER_NAME / FILE_NAME, "12345");
  write_bytes(dir / FOLDER_NAME / FOLDER_NAME / FILE_NAME, "1234567");
}

TEST_F(NonUtf8Names, ListingAnswersTextThatLeadsBackToEachEntry) {
  TempDir dir;
  make_fixture(dir.path());
  const json listing = call("list_dir", json::array({u8(dir.path())}));
  ASSERT_EQ(listing.at("items").size(), 2u) << listing;
  for (const json& item : listing.at("items")) {
    const std::string name = item.at("name");
    EXPECT_TRUE(is_valid_utf8(name));
    EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << "a lossy name: " << name;
    const fs::path back = path_from_utf8(u8(dir.path()) + "/" + name);
    if (item.at("dir")) {
      EXPECT_EQ(raw(back), raw(dir / FOLDER_NAME));
      EXPECT_EQ(item.at("size"), nullptr);
    } else {
      EXPECT_EQ(raw(back), raw(dir / FILE_NAME));
      EXPECT_EQ(item.at("size"), 3);
    }
  }

  // The folder is entered by the text the listing gave, and answers it as its path.
  const fs::path folder = dir / FOLDER_NAME;
  const json inside = call("list_dir", json::array({u8(folder)}));
  EXPECT_EQ(inside.at("path"), u8(folder));
  EXPECT_EQ(inside.at("parent"), u8(dir.path()));
  ASSERT_EQ(inside.at("items").size(), 2u) << inside;

  const json size = call("get_folder_size", json::array({u8(folder)}));
  EXPECT_EQ(size.at("size"), 12) << size;
  EXPECT_EQ(size.at("files"), 2) << size;
  EXPECT_EQ(size.at("dirs"), 1) << size;
  EXPECT_EQ(size.at("errors"), 0) << size;
  EXPECT_EQ(size.at("partial"), false) << size;
}

TEST_F(NonUtf8Names, RenameWritesAUtf8Name) {
  const std::pair<std::string, std::string> cases[] = {{FILE_NAME, "テスト.txt"},
                                                       {FOLDER_NAME, "資料"}};
  for (const auto& [old_name, new_name] : cases) {
    TempDir dir;
    make_fixture(dir.path());
    EXPECT_EQ(call("rename", json::array({u8(dir / old_name), new_name})), "") << new_name;
    EXPECT_FALSE(fs::exists(dir / old_name)) << new_name;
    EXPECT_TRUE(fs::exists(dir / new_name)) << new_name;
    const std::vector<std::string> names = names_in(dir.path());
    EXPECT_NE(std::find(names.begin(), names.end(), new_name), names.end()) << new_name;
  }
}

TEST_F(NonUtf8Names, CopyAndMoveKeepTheBytesOfTheName) {
  TempDir dir;
  make_fixture(dir.path());
  const fs::path dest = dir / "dest";
  fs::create_directory(dest);
  const json items = json::array({u8(dir / FILE_NAME), u8(dir / FOLDER_NAME)});

  EXPECT_EQ(call("paste_conflicts", json::array({items, u8(dest), "copy"})), json::array());
  const json copied = call("paste", json::array({items, u8(dest), "copy"}));
  EXPECT_EQ(copied["done"], 2);
  EXPECT_EQ(copied["errors"], json::array());
  EXPECT_EQ(read_bytes(dest / FILE_NAME), "abc");
  EXPECT_EQ(read_bytes(dest / FOLDER_NAME / FOLDER_NAME / FILE_NAME), "1234567");

  // The clash is reported by the names the listing uses.
  const json clash = call("paste_conflicts", json::array({items, u8(dest), "copy"}));
  std::vector<std::string> listed = names_in(dest);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> clashed(clash.begin(), clash.end());
  std::sort(clashed.begin(), clashed.end());
  EXPECT_EQ(clashed, listed);

  // A copy into its own folder gets a numbered name next to the same bytes.
  EXPECT_EQ(call("paste", json::array({items, u8(dir.path()), "copy"}))["done"], 2);
  EXPECT_EQ(read_bytes(dir / "\x83\x65\x83\x58\x83\x67 (2).txt"), "abc");
  EXPECT_EQ(read_bytes(dir / (FOLDER_NAME + " (2)") / FILE_NAME), "12345");

  const fs::path moved = dir / "moved";
  fs::create_directory(moved);
  const json moved_answer = call("paste", json::array({items, u8(moved), "move"}));
  EXPECT_EQ(moved_answer["done"], 2);
  EXPECT_EQ(moved_answer["errors"], json::array());
  EXPECT_FALSE(fs::exists(dir / FILE_NAME));
  EXPECT_FALSE(fs::exists(dir / FOLDER_NAME));
  EXPECT_EQ(read_bytes(moved / FILE_NAME), "abc");
  EXPECT_EQ(read_bytes(moved / FOLDER_NAME / FOLDER_NAME / FILE_NAME), "1234567");
}

TEST_F(NonUtf8Names, DeleteSendsBothToTheTrash) {
  TempDir dir;
  make_fixture(dir.path());
  EXPECT_EQ(
      call("delete", json::array({json::array({u8(dir / FILE_NAME), u8(dir / FOLDER_NAME)})})), "");
  EXPECT_FALSE(fs::exists(dir / FILE_NAME));
  EXPECT_FALSE(fs::exists(dir / FOLDER_NAME));
  const fs::path trashed = root() / "data/Trash/files";
  EXPECT_EQ(read_bytes(trashed / FILE_NAME), "abc");
  EXPECT_EQ(read_bytes(trashed / FOLDER_NAME / FILE_NAME), "12345");
}

TEST_F(NonUtf8Names, OpeningHandsTheRealNameToTheProgram) {
  TempDir dir;
  make_fixture(dir.path());
  const fs::path file = dir / FILE_NAME;
  const fs::path folder = dir / FOLDER_NAME;
  const std::string recorder = u8(root() / "bin/recorder");

  // The desktop's application for the file's type and for folders.
  for (const fs::path& item : {file, folder}) {
    forget_calls();
    EXPECT_EQ(call("open_item", json::array({u8(item)})), "") << u8(item);
    const auto got = calls(1);
    ASSERT_EQ(got.size(), 1u) << u8(item);
    EXPECT_EQ(Lines(got[0].begin() + 1, got[0].end()), Lines{raw(item)}) << u8(item);
  }

  // A configured editor.
  forget_calls();
  write_bytes(root() / "app/zelmo_app.ini", "[programs]\neditor = " + recorder + "\n");
  EXPECT_EQ(call("open_in_editor", json::array({json::array({u8(file)})})), "");
  auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), raw(file));

  // A tool, started in the folder with the file as its argument.
  forget_calls();
  write_bytes(root() / "app/zelmo_app.ini", "[tools]\neach = " + recorder + " {path}\n");
  EXPECT_EQ(call("run_tool", json::array({0, json::array({u8(folder / FILE_NAME)}), u8(folder)})),
            "");
  got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Lines{raw(folder), raw(folder / FILE_NAME)}));
}

}  // namespace
}  // namespace zelmo
