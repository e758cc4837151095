// The file operations against real files and the real freedesktop.org Trash
// (GIO), kept in a private data folder on the same file system as the test
// files: whatever is replaced or deleted must turn up there, restorable. A
// tmpfs mounted for a test is a real place without a Trash.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/methods/files.h"
#include "common/file_io.h"
#include "files/delete_permanently.h"
#include "files/file_ops.h"
#include "files/recycle_bin.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// The answers as the page receives them, less where the items landed
// (`placed`), which the paste's own unit tests check.
json pasted(const AppContext& ctx, const std::vector<std::string>& paths, const std::string& dest,
            const std::string& mode, const std::string& same) {
  // Without `placed`, a test can compare the whole answer with a literal that holds just `done`
  // and `errors`, so an unexpected extra error fails the comparison too.
  json answer = paste_report_json(paste(ctx, paths, dest, mode, same));
  answer.erase("placed");
  return answer;
}
std::string deleted(const AppContext& ctx, const std::vector<std::string>& paths) {
  // Keeps the text alone: empty when the delete worked, else the message for the user.
  return delete_items(ctx, paths).text;
}

std::string u8(const fs::path& p) { return path_to_utf8(p); }

// Turns %XX escapes back into bytes, as the Path value of a .trashinfo record is escaped like a
// URL. For "a%20b" the '%' at index 1 reads "20" as hex 32, a space, and the result is "a b".
std::string percent_decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both hex digits must lie inside the string. A '%' among the last two characters is copied as
    // it stands, so substr is not asked for a cut-off pair.
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own ++i then steps past the '%'.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A fresh tmpfs, a place without a Trash, unmounted at the end.
class TmpfsMount {
 public:
  // The empty path tells the other constructor to use "mnt" inside its own temporary folder.
  TmpfsMount() : TmpfsMount(fs::path()) {}
  // Mounted on `at` (an existing empty folder) instead of a private one.
  explicit TmpfsMount(fs::path at) : path_(at.empty() ? work_ / "mnt" : std::move(at)) {
    // A constructor cannot skip a test, so the reason is kept in why_ and mounted_ stays false.
    // The test then has to ask mounted() before it writes anything below path().
    if (::geteuid() != 0) {
      why_ = "mounting a tmpfs needs root";
      return;
    }
    // mount() needs an existing folder to mount on. For a folder the caller handed in, which is
    // already there, this changes nothing.
    fs::create_directories(path_);
    if (::mount("zelmo_no_trash", path_.c_str(), "tmpfs", 0, "size=4m") != 0)
      why_ = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
    else
      mounted_ = true;
  }
  ~TmpfsMount() {
    // MNT_DETACH takes the mount out of the tree even while something still has a file open on it.
    // This body runs before work_ is destroyed, so the tmpfs is detached before its mount point
    // goes.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same path a second time.
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  // Has to stay above path_: members are initialised in declaration order, and path_ may be built
  // from work_.
  TempDir work_;
  fs::path path_;
  bool mounted_ = false;
  // Empty as long as the mount succeeded.
  std::string why_;
};

// Runs the test in another working folder, so a relative path would name a
// real file there.
struct ScopedCwd {
  // The old folder is stored in the initialiser, before the body changes the working folder.
  // Declare the object after the TempDir it enters, so that the process has left that folder when
  // the TempDir is destroyed.
  explicit ScopedCwd(const fs::path& p) : old(fs::current_path()) { fs::current_path(p); }
  ~ScopedCwd() { fs::current_path(old); }
  fs::path old;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave the helper and the test would run on. Used in a loop, it ends the whole test and not
// just that round.
#define SKIP_WITHOUT_TMPFS(mount) \
  if (!(mount).mounted()) GTEST_SKIP() << (mount).why()

// The full answer when no item could go for this reason. Partial failures append their lists of
// names to it, and a paste puts the item's name in front.
const std::string NO_TRASH = "ごみ箱へ送れませんでした（この場所にはごみ箱がありません）";

// Gives the suite one private Trash, which is not emptied between tests. That works because
// trashed() looks an item up by its full original path, so entries left by earlier tests do not
// get in the way.
class FileOpsTrash : public ::testing::Test {
 protected:
  // GIO reads the data folder (and home) once, at its first use, so they are
  // set for the whole suite before anything here touches the Trash.
  static void SetUpTestSuite() {
    // The folder comes first because both environment variables are set to its path.
    data_ = new TempDir();
    const std::string data = u8(data_->path());
    xdg_ = new ScopedEnv("XDG_DATA_HOME", data);
    home_ = new ScopedEnv("HOME", data);
  }
  static void TearDownTestSuite() {
    // The reverse order of creation: the folder goes last, after both objects that were given its
    // path.
    delete home_;
    delete xdg_;
    delete data_;
  }
  void SetUp() override {
    // Never let a test send files to the real user's Trash.
    ASSERT_EQ(fs::path(g_get_user_data_dir()), data_->path())
        << "GIO was used before this suite could give it a private data folder";
  }

  // The freedesktop.org home Trash is the folder "Trash" in the user's data folder, with the items
  // in "files" and their records in "info".
  static fs::path trash() { return data_->path() / "Trash"; }

  // The item in Trash/files whose .trashinfo records `original` as its place.
  static std::optional<fs::path> trashed(const fs::path& original) {
    std::error_code ec;
    // With the error code, a missing "info" folder gives an empty range instead of an exception,
    // so asking before anything was trashed answers nullopt.
    for (const auto& info : fs::directory_iterator(trash() / "info", ec)) {
      const std::string text = read_bytes(info.path());
      // The leading newline ties the match to the start of a line, so "Path=" in the middle of
      // some other value is not taken for the key.
      const auto at = text.find("\nPath=");
      if (at == std::string::npos) continue;
      // Starts one past the newline that was just matched, else it would find that same one again.
      const auto end = text.find('\n', at + 1);
      // "\nPath=" is 6 characters long. In "[Trash Info]\nPath=/t/a%20b\nDeletionDate=..." `at` is
      // 12 and `end` is 26, so the value starts at 18 and has 26 - 12 - 6 = 8 characters,
      // "/t/a%20b", which decodes to "/t/a b".
      if (percent_decode(text.substr(at + 6, end - at - 6)) != u8(original)) continue;
      if (text.find("\nDeletionDate=") == std::string::npos) continue;
      // The record's own name leads to the item: "a.txt.trashinfo" has the stem "a.txt". The
      // original name would not do, since a second item of the same name gets another name in the
      // Trash.
      const fs::path file = trash() / "files" / info.path().stem();
      // symlink_status looks at the entry itself, so a trashed link counts even if its target is
      // gone. A record without an item is passed over and the search goes on.
      if (fs::exists(fs::symlink_status(file))) return file;
    }
    return std::nullopt;
  }

  // Makes the Trash refuse everything until the object goes.
  struct BlockedTrash {
    // With no folder for the .trashinfo records GIO fails before it moves
    // anything.
    BlockedTrash() {
      // The Trash may not exist yet when this runs, and the rename below needs a folder to move.
      fs::create_directories(trash() / "info");
      // The records of earlier tests are set aside, not deleted, so the destructor can put them
      // back.
      fs::rename(trash() / "info", trash() / "info.kept");
      write_bytes(trash() / "info", "not a folder");
    }
    ~BlockedTrash() {
      // The plain file has to go first, because a folder cannot be renamed over a file.
      fs::remove(trash() / "info");
      fs::rename(trash() / "info.kept", trash() / "info");
    }
  };

  static std::string log_of(const TempDir& dir) {
    // No log file yet reads as an empty log, so a search in it simply finds nothing.
    return fs::exists(dir / "zelmo_app.log") ? read_bytes(dir / "zelmo_app.log") : "";
  }

  // Pointers, so that SetUpTestSuite and TearDownTestSuite decide how long the objects live; they
  // are null outside that span.
  static inline TempDir* data_ = nullptr;
  static inline ScopedEnv* xdg_ = nullptr;
  static inline ScopedEnv* home_ = nullptr;
};

// An item pasted into the folder it already lies in is numbered in both modes, since "overwrite"
// would mean replacing the item with itself. A file's number goes before the extension, a folder's
// after the whole name: "a (2).txt" but "data.old (2)".
TEST_F(FileOpsTrash, CopiesIntoTheirOwnFolderGetNumberedNames) {
  for (const std::string same : {"rename", "overwrite"}) {
    TempDir dir;
    AppContext ctx(dir.path());
    write_bytes(dir / "a.txt", "A");
    fs::create_directory(dir / "data.old");
    write_bytes(dir / "data.old" / "in.txt", "I");
    const std::vector<std::string> items = {u8(dir / "a.txt"), u8(dir / "data.old")};

    EXPECT_EQ(pasted(ctx, items, u8(dir.path()), "copy", same),
              (json{{"done", 2}, {"errors", json::array()}}));
    // "a (2).txt" is taken by the first paste, so this one must go on to "a (3).txt".
    EXPECT_EQ(pasted(ctx, {u8(dir / "a.txt")}, u8(dir.path()), "copy", same)["done"], 1);

    EXPECT_EQ(read_bytes(dir / "a.txt"), "A") << same;
    EXPECT_EQ(read_bytes(dir / "a (2).txt"), "A") << same;
    EXPECT_EQ(read_bytes(dir / "a (3).txt"), "A") << same;
    EXPECT_EQ(read_bytes(dir / "data.old (2)" / "in.txt"), "I") << same;
    EXPECT_FALSE(trashed(dir / "a.txt")) << same;
  }
}

TEST_F(FileOpsTrash, MoveWithinTheSameFolderDoesNothing) {
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "a.txt", "A");
  // The slash at the end spells the same folder differently. If that hid the match, "overwrite"
  // would send the item to the Trash before moving it.
  EXPECT_EQ(pasted(ctx, {u8(dir / "a.txt")}, u8(dir.path()) + "/", "move", "overwrite"),
            (json{{"done", 0}, {"errors", json::array()}}));
  EXPECT_EQ(read_bytes(dir / "a.txt"), "A");
  EXPECT_FALSE(fs::exists(dir / "a (2).txt"));
  EXPECT_FALSE(trashed(dir / "a.txt"));
}

TEST_F(FileOpsTrash, AFolderIntoItselfFailsAloneWhileOthersArePasted) {
  struct Case {
    std::string mode;
    std::string dest;  // relative to the temporary folder
  };
  const std::vector<Case> cases = {
      {"copy", "folder/sub"}, {"move", "folder/sub"}, {"copy", "folder"}, {"move", "folder"}};
  for (const Case& c : cases) {
    TempDir dir;
    AppContext ctx(dir.path());
    fs::create_directories(dir / "folder" / "sub");
    write_bytes(dir / "file.txt", "F");
    // The folder comes first in the list, so the file after it shows that one refused item does
    // not stop the rest.
    const json got =
        pasted(ctx, {u8(dir / "folder"), u8(dir / "file.txt")}, u8(dir / c.dest), c.mode, "rename");
    EXPECT_EQ(got,
              (json{{"done", 1}, {"errors", {"folder: フォルダを自分の中へは入れられません"}}}))
        << c.mode << " " << c.dest;
    EXPECT_EQ(read_bytes(dir / c.dest / "file.txt"), "F") << c.mode << " " << c.dest;
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "sub")) << c.mode << " " << c.dest;
    EXPECT_FALSE(fs::exists(dir / "folder" / "sub" / "folder")) << c.mode << " " << c.dest;
    // The log counts what was pasted and what failed separately, here one of each.
    EXPECT_NE(log_of(dir).find("[" + c.mode + "/rename] 1件 → " + u8(dir / c.dest) + " 失敗 1件"),
              std::string::npos)
        << log_of(dir);
  }
}

TEST_F(FileOpsTrash, OverwritingAFolderMergesAndSendsOnlyReplacedFilesToTheTrash) {
  for (const std::string mode : {"copy", "move"}) {
    TempDir dir;
    AppContext ctx(dir.path());
    // Each side has folders the other lacks: "empty_new" has to be created although no file would
    // bring it along, and "keep" has to survive the merge.
    for (const char* d :
         {"src/proj/empty_new", "src/proj/deep/deeper", "dst/proj/deep", "dst/proj/keep"})
      fs::create_directories(dir / d);
    write_bytes(dir / "src/proj/same.txt", "new");
    write_bytes(dir / "src/proj/only_src.txt", "S");
    write_bytes(dir / "src/proj/deep/deeper/x.txt", "X");
    write_bytes(dir / "src/proj/deep/same2.txt", "new2");
    write_bytes(dir / "dst/proj/same.txt", "old");
    write_bytes(dir / "dst/proj/only_dst.txt", "D");
    write_bytes(dir / "dst/proj/deep/same2.txt", "old2");

    // `done` counts the items handed to the paste, so a merged folder is 1 however many files it
    // holds.
    EXPECT_EQ(pasted(ctx, {u8(dir / "src/proj")}, u8(dir / "dst"), mode, "overwrite"),
              (json{{"done", 1}, {"errors", json::array()}}))
        << mode;

    const fs::path p = dir / "dst/proj";
    EXPECT_EQ(read_bytes(p / "same.txt"), "new") << mode;
    EXPECT_EQ(read_bytes(p / "deep/same2.txt"), "new2") << mode;
    EXPECT_EQ(read_bytes(p / "only_src.txt"), "S") << mode;
    EXPECT_EQ(read_bytes(p / "only_dst.txt"), "D") << mode;
    EXPECT_EQ(read_bytes(p / "deep/deeper/x.txt"), "X") << mode;
    EXPECT_TRUE(fs::is_directory(p / "empty_new")) << mode;
    EXPECT_TRUE(fs::is_directory(p / "keep")) << mode;
    EXPECT_FALSE(fs::exists(p / "same (2).txt")) << mode;

    const auto old1 = trashed(p / "same.txt");
    const auto old2 = trashed(p / "deep/same2.txt");
    ASSERT_TRUE(old1 && old2) << mode;
    EXPECT_EQ(read_bytes(*old1), "old");
    EXPECT_EQ(read_bytes(*old2), "old2");
    // A file that exists only at the destination is not replaced, so it must not show up in the
    // Trash.
    EXPECT_FALSE(trashed(p / "only_dst.txt")) << mode;

    // After a move the source folder is gone as well, including the subfolders whose contents were
    // merged one by one.
    EXPECT_EQ(fs::exists(dir / "src/proj"), mode == "copy") << mode;
    EXPECT_NE(log_of(dir).find("[" + mode + "/overwrite] 1件 → " + u8(dir / "dst")),
              std::string::npos);
  }
}

TEST_F(FileOpsTrash, MergeAnswersTheNumberOfReplacedItems) {
  TempDir dir;
  fs::create_directories(dir / "src/sub");
  fs::create_directories(dir / "dst/file_here");
  write_bytes(dir / "src/sub/a.txt", "new");
  write_bytes(dir / "src/file_here", "file");
  write_bytes(dir / "dst/sub", "a file where the source has a folder");

  // The two replaced entries are the file "dst/sub", which gives way to a folder, and the folder
  // "dst/file_here", which gives way to a file. "sub/a.txt" lands in a newly made folder and
  // replaces nothing, so it is not counted.
  EXPECT_EQ(merge_folder(u8(dir / "src"), u8(dir / "dst"), "copy"), 2);
  EXPECT_EQ(read_bytes(dir / "dst/sub/a.txt"), "new");
  EXPECT_EQ(read_bytes(dir / "dst/file_here"), "file");
  EXPECT_TRUE(trashed(dir / "dst/sub"));
  EXPECT_TRUE(trashed(dir / "dst/file_here"));
}

TEST_F(FileOpsTrash, MergeReplacesALinkToAFolderWithoutTouchingWhatItPointsTo) {
  TempDir dir;
  fs::create_directories(dir / "src/link");
  fs::create_directories(dir / "dst");
  fs::create_directories(dir / "elsewhere");
  write_bytes(dir / "src/link/f.txt", "new");
  write_bytes(dir / "elsewhere/f.txt", "other place");
  fs::create_directory_symlink(dir / "elsewhere", dir / "dst/link");

  // The link itself is the one replaced entry. Merging through it would overwrite
  // "elsewhere/f.txt", which is outside the destination.
  EXPECT_EQ(merge_folder(u8(dir / "src"), u8(dir / "dst"), "move"), 1);
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir / "dst/link")));
  EXPECT_EQ(read_bytes(dir / "dst/link/f.txt"), "new");
  EXPECT_EQ(read_bytes(dir / "elsewhere/f.txt"), "other place");
  const auto old = trashed(dir / "dst/link");
  ASSERT_TRUE(old);
  // What lies in the Trash is still the link, not a copy of the folder it led to. symlink_status
  // is needed here because status would follow the link and report a folder.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(*old)));
  EXPECT_FALSE(fs::exists(dir / "src"));
}

TEST_F(FileOpsTrash, AnOldEntryOfAnotherKindGoesToTheTrashAndTheNewOneTakesItsName) {
  struct Case {
    std::string mode;
    bool new_is_folder;
    bool old_is_folder;
  };
  const std::vector<Case> cases = {{"copy", false, true},  {"move", false, true},
                                   {"copy", true, false},  {"move", true, false},
                                   {"copy", false, false}, {"move", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + (c.new_is_folder ? " folder over " : " file over ") +
                 (c.old_is_folder ? "folder" : "file"));
    TempDir dir;
    AppContext ctx(dir.path());
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "dst");
    // A folder gets its content in "inside.txt", a file directly, so the same text shows which of
    // the two entries ended up where.
    auto make = [](const fs::path& p, bool folder, const std::string& content) {
      if (folder) {
        fs::create_directory(p);
        write_bytes(p / "inside.txt", content);
      } else {
        write_bytes(p, content);
      }
    };
    make(dir / "src/x", c.new_is_folder, "new");
    make(dir / "dst/x", c.old_is_folder, "old");

    EXPECT_EQ(pasted(ctx, {u8(dir / "src/x")}, u8(dir / "dst"), c.mode, "overwrite"),
              (json{{"done", 1}, {"errors", json::array()}}));

    // Reading through the new entry's own shape also proves its kind: "x/inside.txt" can be read
    // only if x is a folder now.
    EXPECT_EQ(read_bytes(c.new_is_folder ? dir / "dst/x/inside.txt" : dir / "dst/x"), "new");
    const auto old = trashed(dir / "dst/x");
    ASSERT_TRUE(old);
    EXPECT_EQ(read_bytes(c.old_is_folder ? *old / "inside.txt" : *old), "old");
    // With "overwrite" the new entry takes the freed name itself; a numbered name would mean the
    // old one was still in the way.
    EXPECT_FALSE(fs::exists(dir / "dst/x (2)"));
    EXPECT_EQ(fs::exists(dir / "src/x"), c.mode == "copy");
  }
}

TEST_F(FileOpsTrash, CopiesKeepTimesReadOnlyBitsAndLinks) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "src/tree/inner");
  fs::create_directories(dir / "dst");
  fs::create_directories(dir / "elsewhere");
  write_bytes(dir / "elsewhere/target.txt", "T");
  write_bytes(dir / "src/ro.txt", "R");
  write_bytes(dir / "src/tree/inner/f.txt", "F");
  fs::create_directory_symlink(dir / "elsewhere", dir / "src/tree/link");
  // Far enough in the past that a copy stamped with the current time cannot pass for one that kept
  // it.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(dir / "src/ro.txt", when);
  fs::last_write_time(dir / "src/tree/inner/f.txt", when);
  fs::permissions(dir / "src/ro.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const json got = pasted(ctx, {u8(dir / "src/ro.txt"), u8(dir / "src/tree")}, u8(dir / "dst"),
                          "copy", "rename");
  EXPECT_EQ(got, (json{{"done", 2}, {"errors", json::array()}}));

  EXPECT_EQ(fs::last_write_time(dir / "dst/ro.txt"), when);
  EXPECT_EQ(fs::status(dir / "dst/ro.txt").permissions(),
            fs::status(dir / "src/ro.txt").permissions());
  EXPECT_EQ(fs::last_write_time(dir / "dst/tree/inner/f.txt"), when);
  // The copy must hold a link with the same target, not a second copy of the folder behind it.
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dst/tree/link")));
  EXPECT_EQ(fs::read_symlink(dir / "dst/tree/link"), dir / "elsewhere");
}

TEST_F(FileOpsTrash, MoveAcrossFileSystemsCopiesThenRemovesTheSource) {
  struct stat shm {
  }, tmp{};
  // Files can be renamed only within one file system. Two different device numbers make sure the
  // move cannot be a plain rename and has to copy and then delete.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "/dev/shm is missing or on the same file system as the temporary folder";
  // An array and not a string literal, because mkdtemp writes the chosen letters over the X's.
  char name[] = "/dev/shm/zelmo_ops_XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path src = name;
  // Nothing else removes this folder, and the destructor also runs when a failed assertion leaves
  // the test early.
  struct Cleanup {
    fs::path p;
    ~Cleanup() { fs::remove_all(p); }
  } cleanup{src};

  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(src / "tree/inner");
  write_bytes(src / "tree/inner/f.txt", "F");
  write_bytes(src / "single.txt", "S");
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  fs::last_write_time(src / "single.txt", when);

  EXPECT_EQ(
      pasted(ctx, {u8(src / "tree"), u8(src / "single.txt")}, u8(dir.path()), "move", "rename"),
      (json{{"done", 2}, {"errors", json::array()}}));
  EXPECT_EQ(read_bytes(dir / "tree/inner/f.txt"), "F");
  EXPECT_EQ(read_bytes(dir / "single.txt"), "S");
  // A rename keeps the time by itself, but a copy has to set it, so this holds only if the copying
  // branch does so.
  EXPECT_EQ(fs::last_write_time(dir / "single.txt"), when);
  EXPECT_FALSE(fs::exists(src / "tree"));
  EXPECT_FALSE(fs::exists(src / "single.txt"));
}

TEST_F(FileOpsTrash, DeleteSendsAllToTheTrashAndLogs) {
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "a.txt", "A");
  fs::create_directory(dir / "folder");
  write_bytes(dir / "folder/in.txt", "I");

  // An empty answer means that both items went.
  EXPECT_EQ(deleted(ctx, {u8(dir / "a.txt"), u8(dir / "folder")}), "");
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  EXPECT_FALSE(fs::exists(dir / "folder"));
  const auto a = trashed(dir / "a.txt");
  const auto folder = trashed(dir / "folder");
  ASSERT_TRUE(a && folder);
  EXPECT_EQ(read_bytes(*a), "A");
  EXPECT_EQ(read_bytes(*folder / "in.txt"), "I");
  EXPECT_NE(log_of(dir).find("[delete] 2件をごみ箱へ"), std::string::npos) << log_of(dir);
}

TEST_F(FileOpsTrash, AMissingItemFailsTheDeleteAndSendsNothing) {
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "a.txt", "A");
  // "a.txt" exists and stands first, so it would already be in the Trash if items were sent one by
  // one until one failed. That it stays shows the missing item is noticed before anything is sent.
  const std::string error = deleted(ctx, {u8(dir / "a.txt"), u8(dir / "gone.txt")});
  EXPECT_EQ(error.rfind("ごみ箱へ送れませんでした（", 0), 0u) << error;
  EXPECT_EQ(error,
            "ごみ箱へ送れませんでした（項目が見つかりません）\n"
            "送れなかった項目：a.txt、gone.txt（項目が見つかりません）");
  EXPECT_EQ(read_bytes(dir / "a.txt"), "A");
  EXPECT_FALSE(trashed(dir / "a.txt"));
  EXPECT_EQ(log_of(dir).find("[delete] 1件をごみ箱へ"), std::string::npos);
  EXPECT_NE(
      log_of(dir).find("[delete] 0件をごみ箱へ ／ 2件は送れませんでした: " + u8(dir / "a.txt") +
                       "、" + u8(dir / "gone.txt") + "（項目が見つかりません）"),
      std::string::npos)
      << log_of(dir);
  // The lower-level call reports the same failure by throwing, where delete_items turns it into
  // text.
  EXPECT_THROW(to_recycle_bin({u8(dir / "gone.txt")}), std::runtime_error);
}

// Covers the three situations of an overwriting move at once: a folder to merge, a file to
// replace, and a file with nothing in its way. Only the last needs no Trash, so it alone succeeds.
TEST_F(FileOpsTrash, WhenTheTrashRefusesNothingIsPlacedOrLost) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "src/proj");
  fs::create_directories(dir / "dst/proj");
  write_bytes(dir / "src/proj/same.txt", "new");
  write_bytes(dir / "src/proj/only_src.txt", "S");
  fs::create_directory(dir / "src/proj/sub");
  write_bytes(dir / "dst/proj/same.txt", "old");
  write_bytes(dir / "src/file.txt", "new file");
  write_bytes(dir / "dst/file.txt", "old file");
  write_bytes(dir / "src/fresh.txt", "fresh");

  json got;
  {
    // The block ends with these braces, so the Trash is in order again before the checks and for
    // the tests that follow.
    BlockedTrash blocked;
    got = pasted(ctx, {u8(dir / "src/proj"), u8(dir / "src/file.txt"), u8(dir / "src/fresh.txt")},
                 u8(dir / "dst"), "move", "overwrite");
  }
  EXPECT_EQ(got["done"], 1);
  ASSERT_EQ(got["errors"].size(), 2u) << got;
  // rfind with position 0 asks whether the text starts with this. The reason after the bracket is
  // left open.
  EXPECT_EQ(got["errors"][0].get<std::string>().rfind("proj: ごみ箱へ送れませんでした（", 0), 0u)
      << got;
  EXPECT_EQ(got["errors"][1].get<std::string>().rfind("file.txt: ごみ箱へ送れませんでした（", 0),
            0u)
      << got;

  EXPECT_EQ(read_bytes(dir / "dst/proj/same.txt"), "old");
  // These two had nothing to replace and could have been placed. They are absent because the merge
  // sends the old entries to the Trash before it places anything, so a refusal leaves the
  // destination as it was.
  EXPECT_FALSE(fs::exists(dir / "dst/proj/only_src.txt"));
  EXPECT_FALSE(fs::exists(dir / "dst/proj/sub"));
  EXPECT_EQ(read_bytes(dir / "src/proj/same.txt"), "new");
  EXPECT_EQ(read_bytes(dir / "src/proj/only_src.txt"), "S");
  EXPECT_EQ(read_bytes(dir / "dst/file.txt"), "old file");
  EXPECT_EQ(read_bytes(dir / "src/file.txt"), "new file");
  EXPECT_EQ(read_bytes(dir / "dst/fresh.txt"), "fresh");
  EXPECT_NE(log_of(dir).find("[move/overwrite] 1件 → " + u8(dir / "dst") + " 失敗 2件"),
            std::string::npos);
}

TEST_F(FileOpsTrash, DeleteWhereThereIsNoTrashSaysSoKeepsTheItemsAndTheyCanThenGoForGood) {
  // One item and two, since both must give the bare reason: nothing went, so there are no two
  // sides to list.
  const std::vector<std::vector<std::string>> cases = {{"a.txt"}, {"a.txt", "folder"}};
  for (const auto& names : cases) {
    SCOPED_TRACE(names.size());
    TmpfsMount place;
    SKIP_WITHOUT_TMPFS(place);
    TempDir dir;
    AppContext ctx(dir.path());
    write_bytes(place / "a.txt", "A");
    fs::create_directory(place / "folder");
    write_bytes(place / "folder/in.txt", "I");
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(u8(place / n));

    EXPECT_EQ(deleted(ctx, paths), NO_TRASH);
    EXPECT_EQ(read_bytes(place / "a.txt"), "A");
    EXPECT_EQ(read_bytes(place / "folder/in.txt"), "I");
    EXPECT_FALSE(trashed(place / "a.txt"));
    EXPECT_NE(log_of(dir).find("[delete] 0件をごみ箱へ ／ " + std::to_string(names.size()) +
                               "件は送れませんでした: " + paths[0] +
                               "（この場所にはごみ箱がありません）"),
              std::string::npos)
        << log_of(dir);

    // The same paths that were just refused are deleted for good, which works only if the failed
    // attempt left them in place.
    EXPECT_EQ(delete_permanently(ctx, paths), "");
    // Checks the entry itself, so a link left behind with no target would not count as gone.
    for (const std::string& n : names) EXPECT_FALSE(fs::exists(fs::symlink_status(place / n))) << n;
    EXPECT_NE(log_of(dir).find("[delete] " + std::to_string(names.size()) + "件を完全に削除"),
              std::string::npos);
  }
}

TEST_F(FileOpsTrash, AMultiItemDeleteThatFailsPartWayNamesWhatWentAndWhatStayed) {
  TmpfsMount place;
  SKIP_WITHOUT_TMPFS(place);
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "a.txt", "A");
  write_bytes(place / "b.txt", "B");
  write_bytes(dir / "c.txt", "C");
  // The item that cannot go stands in the middle, so the test can tell going on after a failure
  // from stopping at it.
  const std::vector<std::string> paths = {u8(dir / "a.txt"), u8(place / "b.txt"),
                                          u8(dir / "c.txt")};

  // Unlike a missing item, a place without a Trash shows up only when the item is sent. The delete
  // therefore goes on to "c.txt", and the answer lists what went and what stayed.
  EXPECT_EQ(deleted(ctx, paths),
            NO_TRASH + "\nごみ箱へ送った項目：a.txt、c.txt\n送れなかった項目：b.txt");
  EXPECT_TRUE(trashed(dir / "a.txt"));
  EXPECT_TRUE(trashed(dir / "c.txt"));
  EXPECT_EQ(read_bytes(place / "b.txt"), "B");
  EXPECT_NE(log_of(dir).find("[delete] 2件をごみ箱へ: " + paths[0] + "、" + paths[2] +
                             " ／ 1件は送れませんでした: " + paths[1] +
                             "（この場所にはごみ箱がありません）\r\n"),
            std::string::npos)
      << log_of(dir);

  // What the paste's overwrite and the merge use stops at the first refusal,
  // so nothing after it goes.
  write_bytes(dir / "a.txt", "A2");
  // Both files went to the Trash above, so they are made again with new contents for the second
  // attempt.
  write_bytes(dir / "c.txt", "C2");
  try {
    to_recycle_bin(paths);
    ADD_FAILURE() << "the Trash took an item on a tmpfs";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), NO_TRASH);
  }
  // Items before the refusal are not brought back: "a.txt" went, "b.txt" was refused, and "c.txt"
  // was not reached.
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  EXPECT_EQ(read_bytes(place / "b.txt"), "B");
  EXPECT_EQ(read_bytes(dir / "c.txt"), "C2");
}

TEST_F(FileOpsTrash, OverwritingWhereThereIsNoTrashFailsTheItemBeforeAnythingIsPlaced) {
  for (const std::string mode : {"copy", "move"}) {
    SCOPED_TRACE(mode);
    TmpfsMount place;
    SKIP_WITHOUT_TMPFS(place);
    TempDir dir;
    AppContext ctx(dir.path());
    write_bytes(dir / "x.txt", "new");
    write_bytes(place / "x.txt", "old");
    // The old file has to go to the Trash first, and as it cannot, neither mode may touch it. For
    // "move" this also means that the source stays.
    EXPECT_EQ(pasted(ctx, {u8(dir / "x.txt")}, u8(place.path()), mode, "overwrite"),
              (json{{"done", 0}, {"errors", {"x.txt: " + NO_TRASH}}}));
    EXPECT_EQ(read_bytes(place / "x.txt"), "old");
    EXPECT_EQ(read_bytes(dir / "x.txt"), "new");
  }
}

TEST_F(FileOpsTrash, DeletingForGoodRemovesFilesLinksAndWholeFoldersButNothingTheyPointTo) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "outside/keep");
  write_bytes(dir / "outside/target.txt", "T");
  write_bytes(dir / "outside/keep/k.txt", "K");
  write_bytes(dir / "file.txt", "F");
  fs::create_directories(dir / "tree/sub/deeper");
  write_bytes(dir / "tree/sub/deeper/f.txt", "x");
  write_bytes(dir / "tree/ro.txt", "R");
  // Without the write bit the file must still go: on Linux, removing a name needs write permission
  // on its folder, not on the file.
  fs::permissions(dir / "tree/ro.txt", fs::perms::owner_read);
  fs::create_directory_symlink(dir / "outside/keep", dir / "tree/link_to_folder");
  fs::create_directory_symlink(dir / "outside/keep", dir / "tree/sub/link_to_folder");
  fs::create_symlink(dir / "outside/target.txt", dir / "tree/link_to_file");
  // Leads to nothing, so a check that follows links would take it for missing and leave it in the
  // tree.
  fs::create_symlink(dir / "nowhere", dir / "tree/dangling");
  // Deeper than anything a thread's stack would carry by recursion.
  fs::path deep = dir / "tree/deep";
  // Each level adds "/d", so the path grows by 800 characters, which stays within Linux's limit of
  // 4096 for one path.
  for (int i = 0; i < 400; ++i) deep /= "d";
  fs::create_directories(deep);
  write_bytes(deep / "bottom.txt", "b");
  fs::create_directory_symlink(dir / "outside/keep", dir / "link_item");

  // The slash after "tree" must not change what is deleted. The third item is itself a link to a
  // folder, so only the link may go.
  const std::vector<std::string> paths = {u8(dir / "file.txt"), u8(dir / "tree") + "/",
                                          u8(dir / "link_item")};
  EXPECT_EQ(delete_permanently(ctx, paths), "");
  for (const char* gone : {"file.txt", "tree", "link_item"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / gone))) << gone;
  EXPECT_EQ(read_bytes(dir / "outside/target.txt"), "T");
  EXPECT_EQ(read_bytes(dir / "outside/keep/k.txt"), "K");
  // Deleting for good must not pass through the Trash on the way.
  EXPECT_FALSE(trashed(dir / "file.txt"));
  EXPECT_NE(log_of(dir).find("[delete] 3件を完全に削除\r\n"), std::string::npos) << log_of(dir);
}

TEST_F(FileOpsTrash, DeletingForGoodGoesOnAfterAnItemFailsAndNamesBothSides) {
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "a.txt", "A");
  write_bytes(dir / "b.txt", "B");
  const std::vector<std::string> paths = {u8(dir / "a.txt"), u8(dir / "missing.txt"),
                                          u8(dir / "b.txt")};
  // A missing item does not hold back the others here, whereas the delete to the Trash refuses the
  // whole list in that case.
  EXPECT_EQ(delete_permanently(ctx, paths),
            "削除できませんでした（項目が見つかりません）\n削除した項目：a.txt、b.txt\n"
            "削除できなかった項目：missing.txt");
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  EXPECT_NE(
      log_of(dir).find("[delete] 2件を完全に削除: " + paths[0] + "、" + paths[2] +
                       " ／ 1件は削除できませんでした: " + paths[1] + "（項目が見つかりません）"),
      std::string::npos)
      << log_of(dir);
}

TEST_F(FileOpsTrash, DeletingForGoodRefusesPathsItCannotBeSureOfAndDeletesNothing) {
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "a.txt", "A");
  fs::create_directory(dir / "relative");
  write_bytes(dir / "relative/x", "X");
  // Makes "relative/x" name a real file, so it is refused for being relative and not because
  // nothing is there.
  const ScopedCwd cwd(dir.path());
  struct Case {
    std::string bad;
    std::string answer;
  };
  // "/tmp/.." is the root under another spelling, so comparing the text with "/" alone would let
  // it through. The answer repeats the path as it was given.
  const std::vector<Case> cases = {
      {"", "場所が指定されていません"},
      {"relative/x", "フルパスではありません（relative/x）"},
      {"/", "削除できませんでした（ドライブやルートそのものは削除できません：/）"},
      {"/tmp/..", "削除できませんでした（ドライブやルートそのものは削除できません：/tmp/..）"},
  };
  for (const Case& c : cases) {
    // The good item stands before the bad one and must survive, so the whole list has to be
    // checked before the first deletion.
    EXPECT_EQ(delete_permanently(ctx, {u8(dir / "a.txt"), c.bad}), c.answer) << c.bad;
    EXPECT_EQ(read_bytes(dir / "a.txt"), "A") << c.bad;
    EXPECT_EQ(read_bytes(dir / "relative/x"), "X") << c.bad;
    EXPECT_NE(log_of(dir).find("[delete] " + c.answer), std::string::npos) << c.bad;
  }
}

TEST_F(FileOpsTrash, DeletingForGoodNeverEntersAnotherFileSystemMountedInside) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "folder/mnt");
  // Declared after `dir`, so it is destroyed first and the mount is gone before the temporary
  // folder is cleaned up.
  TmpfsMount inside(dir / "folder/mnt");
  SKIP_WITHOUT_TMPFS(inside);
  write_bytes(inside / "precious.txt", "P");

  // Both ways to meet the mount: somewhere below the item, and as the item itself. In the second
  // case nothing inside the item is on another file system than the item, so a check that starts
  // from the item's own device would miss it.
  for (const fs::path& item : {dir / "folder", dir / "folder/mnt"}) {
    const std::string answer = delete_permanently(ctx, {u8(item)});
    EXPECT_NE(answer.find("ほかのドライブがつながっているため削除できません）"), std::string::npos)
        << answer;
    EXPECT_EQ(read_bytes(inside / "precious.txt"), "P");
  }
}

}  // namespace
}  // namespace zelmo
