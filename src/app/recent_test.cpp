// The recent-folders list: its keys, what an addition or removal makes of a
// hand-edited file, the exact bytes written, and additions from many threads.
#include "app/recent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using List = std::vector<std::string>;

// Folder names differ by case on POSIX systems only; Windows names that differ
// in case alone are one folder.
const bool CASE_MATTERS = NATIVE_PATH_STYLE == PathStyle::posix;

// A program folder of its own for each case. With no `recent_max` given, no settings file is
// written and the program's default limit applies. The members depend on `dir`, so it has to stay
// first.
struct Folder {
  TempDir dir;
  AppContext ctx{dir.path()};
  fs::path file = dir / RECENT_FILE_NAME;

  explicit Folder(std::optional<int> recent_max = std::nullopt) {
    if (recent_max)
      write_bytes(dir / "zelmo_app.ini",
                  "[behavior]\r\nrecent_max = " + std::to_string(*recent_max) + "\r\n");
  }
};

// Compares pairs of keys under a given style, so both styles are tested on every platform. Windows
// folding also covers letters outside ASCII, such as Ä and ä. Doubled separators are folded only
// at the end of a path: "/srv/a//b" stays different from "/srv/a/b".
TEST(RecentKey, FoldsWhatNamesTheSameFolder) {
  struct Case {
    PathStyle style;
    std::string a;
    std::string b;
    bool same;
  };
  const std::vector<Case> cases = {
      {PathStyle::windows, "C:\\Work\\", "c:/work", true},
      {PathStyle::windows, "C:\\Work", "C:\\WORK\\\\", true},
      {PathStyle::windows, "\\\\srv\\Share\\Dir", "//SRV/share/dir/", true},
      {PathStyle::windows, "C:\\Daten\\Ä", "c:\\daten\\ä", true},
      {PathStyle::windows, "C:\\Work", "C:\\Works", false},
      {PathStyle::windows, "C:\\Work", "D:\\Work", false},
      {PathStyle::posix, "/srv/Work", "/srv/Work/", true},
      {PathStyle::posix, "/srv/Work", "/srv/Work//", true},
      {PathStyle::posix, "/srv/Work", "/srv/work", false},
      // A backslash is part of a POSIX name, not a separator.
      {PathStyle::posix, "/srv/Work", "/srv/Work\\", false},
      {PathStyle::posix, "/srv/a/b", "/srv/a//b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.style == PathStyle::windows ? "windows: " : "posix: ") + c.a + " | " + c.b);
    EXPECT_EQ(recent_key(c.a, c.style) == recent_key(c.b, c.style), c.same);
  }
}

// Pins the exact text of the keys, because the pairs above would also match if both sides were
// changed in the same wrong way. A relative path is not made absolute.
TEST(RecentKey, KeepsTheFolderItself) {
  EXPECT_EQ(recent_key("C:\\Work\\", PathStyle::windows), "c:\\work");
  EXPECT_EQ(recent_key("c:/work", PathStyle::windows), "c:\\work");
  EXPECT_EQ(recent_key("/srv/Work/", PathStyle::posix), "/srv/Work");
  EXPECT_EQ(recent_key("relative/Dir", PathStyle::posix), "relative/Dir");
}

// One addition against a file as a user might have left it; the file is
// always written back in its one canonical form.
TEST(RecentAdd, RewritesTheFileNewestFirst) {
  struct Case {
    const char* name;
    std::optional<int> recent_max;  // nothing: the default
    std::optional<std::string> before;
    std::string added;
    std::string after;
  };
  // With limit 3, adding /d to /c, /b, /a first gives four entries and then loses /a at the end.
  // With limit 2, adding /e to four entries keeps /e and /a only. An entry that matches by key is
  // removed before the insertion, so a listed path moves to the front in its new spelling, as
  // "/srv/Work/" does, and takes up no second place.
  const std::vector<Case> cases = {
      {"first addition creates the file", 3, std::nullopt, "/a", "/a\r\n"},
      {"new path goes first", 3, "/a\r\n/b\r\n", "/c", "/c\r\n/a\r\n/b\r\n"},
      {"oldest beyond the limit goes", 3, "/c\r\n/b\r\n/a\r\n", "/d", "/d\r\n/c\r\n/b\r\n"},
      {"listed path moves up as now written", 3, "/x\r\n/srv/Work\r\n/y\r\n", "/srv/Work/",
       "/srv/Work/\r\n/x\r\n/y\r\n"},
      {"every entry with the same key goes", 5, "/x\r\n/srv/Work/\r\n/srv/Work//\r\n", "/srv/Work",
       "/srv/Work\r\n/x\r\n"},
      {"other case: another folder where case matters", 3, "/srv/work\r\n", "/srv/Work",
       CASE_MATTERS ? "/srv/Work\r\n/srv/work\r\n" : "/srv/Work\r\n"},
      {"comments disappear", 5, "; note\r\n/a\r\n# x\r\n", "/b", "/b\r\n/a\r\n"},
      {"byte-order mark accepted and not written", 5, "\xEF\xBB\xBF/a\r\n/b\r\n", "/c",
       "/c\r\n/a\r\n/b\r\n"},
      {"LF and blank lines become CR LF", 5, "/a\n\n/b\n", "/c", "/c\r\n/a\r\n/b\r\n"},
      {"hand-written duplicates show once", 5, "/a\r\n/b\r\n/a/\r\n", "/c", "/c\r\n/a\r\n/b\r\n"},
      {"overlong hand-edited list is cut", 2, "/a\r\n/b\r\n/c\r\n/d\r\n", "/e", "/e\r\n/a\r\n"},
      {"non-ASCII path", 3, "/a\r\n", "/home/ユーザー/資料", "/home/ユーザー/資料\r\n/a\r\n"},
      {"limit of one", 1, "/a\r\n", "/b", "/b\r\n"},
      {"default limit keeps a long list", std::nullopt, "/a\r\n/b\r\n/c\r\n/d\r\n", "/e",
       "/e\r\n/a\r\n/b\r\n/c\r\n/d\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f(c.recent_max);
    // Without a `before` text the list file does not exist, and the addition has to create it.
    if (c.before) write_bytes(f.file, *c.before);
    EXPECT_TRUE(recent_add(f.ctx, c.added));
    EXPECT_EQ(read_bytes(f.file), c.after);
  }
}

// Builds the list through additions alone, so each one has to read back correctly what the one
// before it wrote.
TEST(RecentAdd, FourFoldersWithLimitThreeForgetTheOldest) {
  Folder f(3);
  for (const char* p : {"/one", "/two", "/three", "/four"}) ASSERT_TRUE(recent_add(f.ctx, p));
  EXPECT_EQ(recent_list(f.ctx), (List{"/four", "/three", "/two"}));
  EXPECT_EQ(read_bytes(f.file), "/four\r\n/three\r\n/two\r\n");
}

// With limit 0 an addition reports success but neither creates a file nor tidies an existing one.
TEST(RecentAdd, LimitZeroNeverWrites) {
  {
    Folder f(0);
    EXPECT_TRUE(recent_add(f.ctx, "/a"));
    EXPECT_FALSE(fs::exists(f.file));
  }
  {
    Folder f(0);
    // The comment and the bare LF would both be lost in a rewrite, so their survival shows that
    // the file was not written at all.
    write_bytes(f.file, "; mine\n/a\n");
    EXPECT_TRUE(recent_add(f.ctx, "/b"));
    EXPECT_EQ(read_bytes(f.file), "; mine\n/a\n");
  }
}

TEST(RecentList, ReadsWhatIsThere) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    List expected;
  };
  // One invalid byte empties the whole result, even though "/a" before it is readable. The UTF-16
  // sample is given its length of 6 because it contains zero bytes, which would otherwise end the
  // string early; its leading FF byte makes it invalid as UTF-8. Of "/a/" and "/a" the first is
  // kept with its slash.
  const std::vector<Case> cases = {
      {"missing file", std::nullopt, {}},
      {"empty file", "", {}},
      {"byte-order mark only", "\xEF\xBB\xBF", {}},
      {"byte-order mark", "\xEF\xBB\xBF/a\r\n/b\r\n", {"/a", "/b"}},
      {"no final line end", "/a\r\n/b", {"/a", "/b"}},
      {"LF and CR line ends", "/a\n/b\r/c", {"/a", "/b", "/c"}},
      {"comments and blank lines", "; note\r\n\r\n# x\r\n/a\r\n", {"/a"}},
      {"blanks around a path", "  /a \t\r\n", {"/a"}},
      {"duplicate keys, first wins", "/a/\r\n/b\r\n/a\r\n/b//\r\n", {"/a/", "/b"}},
      {"invalid UTF-8", "/a\r\n/b\xFF\r\n", {}},
      {"UTF-16 file", std::string("\xFF\xFE/\0a\0", 6), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f(3);
    // An absent file and an empty one are separate cases, so nothing is written when there is no
    // content.
    if (c.content) write_bytes(f.file, *c.content);
    EXPECT_EQ(recent_list(f.ctx), c.expected);
  }
}

// The limit applies when adding; reading shows a longer hand-edited list whole.
TEST(RecentList, DoesNotCutToTheLimit) {
  Folder f(3);
  write_bytes(f.file, "/a\r\n/b\r\n/c\r\n/d\r\n/e\r\n");
  EXPECT_EQ(recent_list(f.ctx), (List{"/a", "/b", "/c", "/d", "/e"}));
}

// The answer and the file have to agree. Removing a path that is not listed still rewrites the
// file, so the byte-order mark and the comment in that case disappear although no entry does.
TEST(RecentRemove, AnswersAndWritesTheRemainingList) {
  struct Case {
    const char* name;
    std::string before;
    std::string removed;
    List expected;
  };
  const std::vector<Case> cases = {
      {"listed path", "/a\r\n/b\r\n/c\r\n", "/b", {"/a", "/c"}},
      {"same key", "/a\r\n/srv/Work/\r\n", "/srv/Work", {"/a"}},
      {"not listed", "\xEF\xBB\xBF; note\n/a\n/b\n", "/z", {"/a", "/b"}},
      {"other case: removed only where case does not matter", "/srv/work\r\n", "/srv/Work",
       CASE_MATTERS ? List{"/srv/work"} : List{}},
      {"last entry", "/a\r\n", "/a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f(3);
    write_bytes(f.file, c.before);
    EXPECT_EQ(recent_remove(f.ctx, c.removed), c.expected);
    // The expected file is built from the expected list, each entry ending in CR LF. For the last
    // entry's removal that is an empty text, not a blank line.
    std::string canonical;
    for (const auto& p : c.expected) canonical += p + "\r\n";
    EXPECT_EQ(read_bytes(f.file), canonical);
  }
}

// Clearing keeps the file and leaves it with no bytes, which then reads as an empty list.
TEST(RecentClear, LeavesAnEmptyFile) {
  Folder f(3);
  write_bytes(f.file, "/a\r\n/b\r\n");
  EXPECT_EQ(recent_clear(f.ctx), List{});
  ASSERT_TRUE(fs::exists(f.file));
  EXPECT_EQ(read_bytes(f.file), "");
  EXPECT_EQ(recent_list(f.ctx), List{});
}

// Eight threads add ten paths each to the same file. Without one lock around reading and writing,
// some of the 80 entries would be overwritten.
TEST(RecentAdd, ConcurrentAdditionsLoseNothing) {
  constexpr int THREADS = 8;
  constexpr int PER_THREAD = 10;
  // The limit of 200 lies above the 80 additions, so a missing entry can only be a lost one, not
  // one cut off.
  Folder f(200);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // `t` is copied because the loop goes on changing it while the thread runs; `f` is shared by
    // reference, which holds because all threads are joined before it goes.
    threads.emplace_back([&, t] {
      for (int i = 0; i < PER_THREAD; ++i)
        recent_add(f.ctx, "/t" + std::to_string(t) + "/p" + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();

  List got = recent_list(f.ctx);
  ASSERT_EQ(got.size(), size_t{THREADS * PER_THREAD});
  for (int t = 0; t < THREADS; ++t) {
    for (int i = 0; i < PER_THREAD; ++i) {
      const std::string p = "/t" + std::to_string(t) + "/p" + std::to_string(i);
      // Exactly one: 0 would be a lost addition, 2 a duplicate.
      EXPECT_EQ(std::count(got.begin(), got.end(), p), 1) << p;
    }
    // Each thread's own additions stay newest first relative to each other.
    auto pos = [&](int i) {
      return std::find(got.begin(), got.end(),
                       "/t" + std::to_string(t) + "/p" + std::to_string(i)) -
             got.begin();
    };
    // A later addition stands nearer the front, so p1 has a smaller position than p0. Nothing is
    // checked between different threads, as their order varies from run to run.
    for (int i = 1; i < PER_THREAD; ++i) EXPECT_LT(pos(i), pos(i - 1)) << "thread " << t;
  }
  // Counts every entry in the folder, so a temporary file left by one of the 80 writes would raise
  // the number above 2.
  EXPECT_EQ(std::count_if(fs::directory_iterator(f.dir.path()), fs::directory_iterator(),
                          [](const auto&) { return true; }),
            2)
      << "only the settings and the list file";
}

}  // namespace
}  // namespace zelmo
