// The favourite methods over the settings file's line writers: one row
// changes, everything else of the user's file survives, even under
// concurrent edits.
#include "app/methods/favorites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/ini_writers.h"
#include "config/settings.h"
#include "support/settings_folder.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

using Fixture = testing::SettingsFolder;

TEST(AddFavorite, NoFileCreatesSectionWithEmptyFirstLine) {
  Fixture f;
  json got = add_favorite(f.ctx, "作業", "/srv/work");
  EXPECT_EQ(f.text(), "\r\n[favorites]\r\n作業 = /srv/work\r\n");
  // Comparing the dumped text also fixes the order of the keys.
  EXPECT_EQ(got.dump(),
            R"({"ok":true,"error":"","favorites":[{"name":"作業","path":"/srv/work"}]})");
}

// Characters with a meaning in the file's syntax are swapped for full-width ones: "=" and ":"
// separate a name from its value, and "[" opens a section. The closing "]" may stay, a line break
// becomes a space, and a blank name is replaced by フォルダ.
TEST(AddFavorite, UnsafeNameCharactersBecomeFullWidth) {
  const std::pair<const char*, const char*> names[] = {
      {"a=b:[c]", "a＝b：［c]"},
      {"  ", "フォルダ"},
      {"", "フォルダ"},
      {"two\nlines", "two lines"},
  };
  for (auto [name, safe] : names) EXPECT_EQ(safe_favorite_name(name), safe) << name;

  Fixture f;
  add_favorite(f.ctx, "a=b:[c]", "/p");
  EXPECT_EQ(f.text(), "\r\n[favorites]\r\na＝b：［c] = /p\r\n");
  // Read back to show that the whole name survives the parser and is not cut at its first
  // separator.
  IniResult back = read_ini(f.ctx);
  ASSERT_EQ(back.favorites.size(), 1u);
  EXPECT_EQ(back.favorites[0].name, "a＝b：［c]");
}

TEST(AddFavorite, InsertsAtSectionEndBeforeBlankLinesAndWritesCrLf) {
  Fixture f;
  // The input has a byte order mark, LF line ends and a capital in the section name. After the
  // edit the mark is gone, every line ends in CR LF, and the new row stands right below the last
  // one, ahead of both blank lines.
  f.put("\xEF\xBB\xBF[window]\nwidth = 1\n[Favorites]\none = /a\n\n\n[tools]\nx = y\n");
  json got = add_favorite(f.ctx, "two", "/b");
  EXPECT_EQ(f.text(),
            "[window]\r\nwidth = 1\r\n[Favorites]\r\none = /a\r\ntwo = /b\r\n\r\n\r\n"
            "[tools]\r\nx = y\r\n");
  // The reader only knows the lower-case section name, so the list read
  // afresh is empty although the line was written.
  EXPECT_TRUE(got["ok"].get<bool>());
}

// Each case starts from the same text and may change one row only. An index that does not fit the
// path is overruled: index 0 is the row A with /one, but together with /three the row C is
// renamed.
TEST(EditFavorite, RenameAndRemoveFindTheRowByIndexOrPath) {
  const char* base =
      "[favorites]\n"
      "; mine\n"
      "A = /one\n"
      "B: /two\n"
      "empty =\n"
      "C = /three/\n"
      "[tools]\n";
  struct Case {
    const char* name;
    long long idx;
    const char* path;
    // No value asks for the removal of the row.
    std::optional<const char*> new_name;
    const char* after;
  };
  const Case cases[] = {
      {"index and path agree", 1, "/two", "二",
       "[favorites]\r\n; mine\r\nA = /one\r\n二 = /two\r\nempty =\r\nC = /three/\r\n[tools]\r\n"},
      {"index stale after a hand edit: path decides", 0, "/three", "三",
       "[favorites]\r\n; mine\r\nA = /one\r\nB: /two\r\nempty =\r\n三 = /three/\r\n[tools]\r\n"},
      {"index out of range: path decides", 9, "/one", std::nullopt,
       "[favorites]\r\n; mine\r\nB: /two\r\nempty =\r\nC = /three/\r\n[tools]\r\n"},
      {"rename keeps the old value text and makes the name safe", 2, "/three", "x=y",
       "[favorites]\r\n; mine\r\nA = /one\r\nB: /two\r\nempty =\r\nx＝y = /three/\r\n[tools]\r\n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.put(base);
    std::optional<std::string_view> nn;
    // A missing name has to stay missing in the conversion, since it selects removal; an empty
    // string would ask for a rename.
    if (c.new_name) nn = *c.new_name;
    EXPECT_EQ(edit_favorite_in_ini(f.ctx, c.idx, c.path, nn), "") << c.name;
    EXPECT_EQ(f.text(), c.after) << c.name;
  }
}

TEST(EditFavorite, MissingRowOrSectionLeavesTheFileByteIdentical) {
  Fixture f;
  // A successful edit drops the byte order mark and turns LF into CR LF, so finding both unchanged
  // shows that nothing was written.
  const std::string before = "\xEF\xBB\xBF[favorites]\nA = /one\n";
  f.put(before);
  json got = rename_favorite(f.ctx, 0, "/elsewhere", "x");
  EXPECT_FALSE(got["ok"].get<bool>());
  EXPECT_EQ(got["error"],
            "設定ファイルにこのフォルダの行が見つかりません（ほかで書き換えられた？）\n"
            "［設定を読み直す］を押してから、もう一度どうぞ");
  // The reply carries the current list even after a failure, so the page can redraw from it.
  EXPECT_EQ(got["favorites"].dump(), R"([{"name":"A","path":"/one"}])");
  EXPECT_EQ(f.text(), before);

  // A missing section has its own message, different from that of a missing row.
  f.put("[window]\n");
  EXPECT_EQ(remove_favorite(f.ctx, 0, "/one")["error"], "設定ファイルに [favorites] がありません");
  EXPECT_EQ(f.text(), "[window]\n");
}

TEST(EditFavorite, UnreadableFileIsReportedAndKept) {
  Fixture f;
  // The byte 0xFF cannot occur in UTF-8. Writing back a text that was not read properly could lose
  // the user's content, so the edit has to stop at reading.
  f.put("[favorites]\nA = /one\xff\n");
  std::string answer = edit_favorite_in_ini(f.ctx, 0, "/one", std::nullopt);
  EXPECT_EQ(answer.rfind("ini を読めません: ", 0), 0u) << answer;
  EXPECT_EQ(f.text(), "[favorites]\nA = /one\xff\n");
}

TEST(EditFavorite, PathsCompareInNormalForm) {
  Fixture f;
  f.put("[favorites]\nA = /srv//data/./x/\n");
  // Both spellings reduce to /srv/data/x: the doubled slash, the "." and the last slash go, and
  // "y/.." cancels out.
  EXPECT_EQ(edit_favorite_in_ini(f.ctx, 0, "/srv/data/y/../x", std::nullopt), "");
  EXPECT_EQ(f.text(), "[favorites]\r\n");
}

// Every edit reads the whole file and writes it back; two at once used to
// keep only one of the two changes.
TEST(IniEdits, ConcurrentEditsAreAllKept) {
  Fixture f;
  f.put("; mine\r\n[window]\r\ntheme = white\r\n\r\n[favorites]\r\n");
  constexpr int N = 20;
  // Starts one thread per number and returns after all have ended, so the checks that follow see
  // the finished file.
  auto run_all = [](const std::function<void(int)>& edit) {
    std::vector<std::thread> threads;
    for (int i = 0; i < N; ++i) threads.emplace_back(edit, i);
    for (auto& t : threads) t.join();
  };
  auto path_of = [](int i) { return "/data/f" + std::to_string(i); };

  run_all([&](int i) {
    json answer = add_favorite(f.ctx, "f" + std::to_string(i), path_of(i));
    EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  });
  // An edit overwritten by another would leave fewer than 20 rows.
  EXPECT_EQ(read_ini(f.ctx).favorites.size(), size_t{N}) << f.text();

  // Removals of the even ones race with settings changes of other keys.
  run_all([&](int i) {
    if (i % 2 == 0) {
      // Passes -1 because the rows' positions shift while other threads remove theirs; the path
      // alone still names the right one.
      json answer = remove_favorite(f.ctx, -1, path_of(i));
      EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    } else {
      EXPECT_EQ(write_ini_value(f.ctx, "window", "key" + std::to_string(i), "v"), "");
    }
  });
  const std::string text = f.text();
  for (int i = 0; i < N; ++i) {
    // Searched together with its line end, so the row has to be complete. Rows 1, 3 and so on up
    // to 19 stay, while 0, 2 and so on up to 18 were removed.
    const bool kept =
        text.find("f" + std::to_string(i) + " = " + path_of(i) + "\r\n") != std::string::npos;
    EXPECT_EQ(kept, i % 2 == 1) << "favourite " << i << "\n" << text;
    if (i % 2 == 1)
      EXPECT_NE(text.find("key" + std::to_string(i) + " = v"), std::string::npos) << text;
  }
  // The user's comment and the existing setting still stand at the top after 40 edits.
  EXPECT_EQ(text.rfind("; mine\r\n[window]\r\ntheme = white\r\n", 0), 0u) << text;
}

// The user (or an administrator) marked the settings file read-only: every
// writer refuses with the access-denied text and the file stays as it was.
TEST(IniEdits, ReadOnlySettingsFileIsNeverReplaced) {
  Fixture f;
  const std::string before = "[window]\r\ntheme = white\r\n\r\n[favorites]\r\ndocs = /d\r\n";
  f.put(before);
  constexpr fs::perms WRITE =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // No write bit on POSIX; the read-only attribute on Windows.
  fs::permissions(f.ini(), WRITE, fs::perm_options::remove);
  const std::string denied_hint = "設定ファイルをサクラエディタなどで開いていませんか？";

  json added = add_favorite(f.ctx, "x", "/x");
  EXPECT_FALSE(added["ok"].get<bool>());
  EXPECT_EQ(added["error"].get<std::string>().rfind("ini に書けません: ", 0), 0u) << added.dump();
  EXPECT_NE(added["error"].get<std::string>().find(denied_hint), std::string::npos);
  json renamed = rename_favorite(f.ctx, 0, "/d", "書類");
  EXPECT_NE(renamed["error"].get<std::string>().find(denied_hint), std::string::npos);
  const std::string value_answer = write_ini_value(f.ctx, "window", "theme", "dark");
  EXPECT_NE(value_answer.find(denied_hint), std::string::npos) << value_answer;
  // write_ini_value gives the hint without the prefix that the favourite writers put in front of
  // it.
  EXPECT_EQ(value_answer.find("ini に書けません"), std::string::npos) << value_answer;

  EXPECT_EQ(f.text(), before);
  // The text alone would not show a file replaced by an equal one; a new file could have its write
  // bits back.
  EXPECT_EQ(fs::status(f.ini()).permissions() & WRITE, fs::perms::none);
}

}  // namespace
}  // namespace zelmo
