// The file-list methods' answers: the page's record of an entry under every
// attribute combination that matters, the error records of list_dir on real
// folders, and the other file methods as the page receives them.
#include "app/methods/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/methods/list_dir_fixture.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::by_name;
using testing::ListDirFixture;
using testing::write_bytes;

// Builds an entry in memory, so the record tests need no real file. Fields not set here keep
// DirEntry's defaults, and link and dangling are set by the cases that need them. The quarter
// second of mtime has an exact binary value, so records can be compared with plain equality, and a
// time cut to whole seconds would fail.
DirEntry entry(const char* name, std::uint32_t attributes, bool is_dir = false,
               std::uint64_t size = 10, bool ok = true) {
  DirEntry e;
  e.name = name;
  e.attributes = attributes;
  e.is_dir = is_dir;
  e.size = size;
  e.ok = ok;
  e.mtime = 1700000000.25;
  return e;
}

// Compares whole records, so a missing or extra key fails as surely as a wrong value.
TEST(ItemRecord, AttributeCombinations) {
  struct Case {
    DirEntry e;
    json want;  // without the name
  };
  const json null = nullptr, time = 1700000000.25;
  // The arguments follow the order of the record's keys. The name is left out because the loop
  // takes it from the entry itself.
  auto rec = [&](bool dir, json size, json mtime, bool cloud, bool pinned, bool hidden,
                 bool link = false) {
    return json{{"dir", dir},       {"size", size},     {"mtime", mtime}, {"cloud", cloud},
                {"pinned", pinned}, {"hidden", hidden}, {"link", link}};
  };
  // Works on its own copy of the entry and leaves is_dir as given, so a link to a folder is made
  // from an entry that is already a folder.
  auto link = [](DirEntry e, bool dangling) {
    e.link = true;
    e.dangling = dangling;
    return e;
  };
  // The rows cover precedence as well as single bits. "pinned.xlsx" carries two recall bits and
  // still expects cloud false, because the pin wins. "folder" is given 4096 bytes and "dangling"
  // 10, yet both expect a null size; "dangling" keeps its mtime because ok is true, while
  // "unreadable" loses both values.
  const Case cases[] = {
      {entry("plain.txt", 0x20), rec(false, 10, time, false, false, false)},
      {entry("folder", 0x10, true, 4096), rec(true, null, time, false, false, false)},
      {entry("online-only.docx", FA_RECALL_ON_DATA_ACCESS | 0x20, false, 5000),
       rec(false, 5000, time, true, false, false)},
      {entry("offline.bin", FA_OFFLINE), rec(false, 10, time, true, false, false)},
      {entry("recall-open", FA_RECALL_ON_OPEN), rec(false, 10, time, true, false, false)},
      {entry("pinned.xlsx", FA_PINNED | FA_RECALL_ON_DATA_ACCESS | FA_RECALL_ON_OPEN),
       rec(false, 10, time, false, true, false)},
      {entry("pinned-local", FA_PINNED), rec(false, 10, time, false, true, false)},
      {entry("desktop.ini", FA_HIDDEN | FA_SYSTEM), rec(false, 10, time, false, false, true)},
      {entry("system-only", FA_SYSTEM), rec(false, 10, time, false, false, false)},
      {entry("unreadable", 0, false, 0, false), rec(false, null, null, false, false, false)},
      {entry("unreadable-dir", 0, true, 0, false), rec(true, null, null, false, false, false)},
      {entry("cloud-folder", 0x10 | FA_REPARSE_POINT | FA_RECALL_ON_OPEN, true),
       rec(true, null, time, true, false, false)},
      {link(entry("link-to-file", 0), false), rec(false, 10, time, false, false, false, true)},
      {link(entry("link-to-folder", 0, true), false),
       rec(true, null, time, false, false, false, true)},
      {link(entry("dangling", 0), true), rec(false, null, time, false, false, false, true)},
      {link(entry("junction", 0x10 | FA_REPARSE_POINT, true, 0), false),
       rec(true, null, time, false, false, false, true)},
  };
  for (const Case& c : cases) {
    // The expected record starts with the entry's name and then takes in the row's other keys.
    json want = {{"name", c.e.name}};
    want.update(c.want);
    EXPECT_EQ(item_record(c.e), want) << c.e.name;
  }
}

// The choice of entries is made by shown_entries, not by item_record, which gives a record for
// whatever it is handed. The two are chained here to test the choice under each path style.
TEST(ItemRecords, HiddenEntriesOnlyWhenWanted) {
  const std::vector<DirEntry> entries = {
      entry("a.txt", 0),
      entry("desktop.ini", FA_HIDDEN | FA_SYSTEM),
      entry("system-only", FA_SYSTEM),
      entry("hidden-only", FA_HIDDEN),
      entry(".profile", 0),
  };
  // Keeps the order of the records, so the comparisons below also check that filtering does not
  // reorder entries.
  auto names = [](const json& items) {
    std::vector<std::string> out;
    for (const json& i : items) out.push_back(i["name"]);
    return out;
  };
  // The records of the shown entries, as list_dir answers them.
  auto item_records = [](const std::vector<DirEntry>& all, PathStyle style, bool show_hidden) {
    json items = json::array();
    for (const DirEntry& e : shown_entries(all, style, show_hidden))
      items.push_back(item_record(e));
    return items;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(item_records(entries, PathStyle::windows, false)), (V{"a.txt", ".profile"}));
  // The same entries lose ".profile" under POSIX rules, where a leading dot hides a name. The
  // attribute bits still count there, so the other three stay out as well.
  EXPECT_EQ(names(item_records(entries, PathStyle::posix, false)), (V{"a.txt"}));
  const json all = item_records(entries, PathStyle::windows, true);
  EXPECT_EQ(names(all), (V{"a.txt", "desktop.ini", "system-only", "hidden-only", ".profile"}));
  EXPECT_EQ(all[2]["hidden"], false);  // system-only: shown when wanted, not marked hidden
  EXPECT_EQ(all[3]["hidden"], true);
}

// An unreadable folder is an ordinary answer to the page: the call returns a record, and the log
// must still be empty at the end.
TEST(ListDir, UnreadableFoldersGiveAnErrorRecordWithoutLogging) {
  ListDirFixture f;
  write_bytes(f.data / "file.txt", "x");
  struct Case {
    fs::path path;
    const char* kind;
    // Wine answers a file searched as a folder as an invalid name; Windows
    // answers ERROR_DIRECTORY, "the directory name is invalid".
    bool wine_differs = false;
  };
  const Case cases[] = {
      {f.data / "missing", "見つかりません: "},
      {f.data / "missing" / "deeper", "見つかりません: "},
      {f.data / "file.txt", "フォルダではありません: ", true},
  };
  bool left_out = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    json r = f.list(c.path.string());
    // Exactly two keys, path and error: this also rules out timeout, still and a partial items
    // list.
    ASSERT_EQ(r.size(), 2u) << r.dump();
    EXPECT_EQ(r["path"], c.path.string());
    const std::string error = r["error"];
    // Only the wording is passed over under Wine; the record's shape and path have been checked by
    // now.
    if (c.wine_differs && testing::under_wine()) {
      left_out = true;
      continue;
    }
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The next check wants more text after it.
    EXPECT_EQ(error.rfind(c.kind, 0), 0u) << error;
    EXPECT_GT(error.size(), std::string(c.kind).size()) << "system text missing";
  }
  EXPECT_EQ(f.log(), "");
  // Skipping leaves the test at once, so it stands after the loop and the log check, which
  // therefore count under Wine too.
  if (left_out) GTEST_SKIP() << "Wine: a file listed as a folder is not told apart as such";
}

// The answers of the other file methods, as the page receives them, for calls
// with and without the optional arguments.
TEST(FileMethods, AnswersAsThePageReceivesThem) {
  // Calls go through the bridge by name with JSON arguments, so the binding and its default
  // arguments are tested along with the methods.
  ListDirFixture f;
  const fs::path d = f.data.path();
  write_bytes(d / "a.txt", "abc");
  fs::create_directory(d / "dest");
  write_bytes(d / "dest" / "a.txt", "old");
  const std::string a = (d / "a.txt").string(), dest = (d / "dest").string();
  struct Case {
    const char* method;
    json args;
    json answer;
  };
  // The rows share one folder and must run in this order: the conflict rows come before the paste
  // that adds "a (2).txt", and "rename" needs the folder that "make_folder" created. The second
  // row pastes into the item's own folder, which is no conflict although the name is there.
  const Case cases[] = {
      {"paste_conflicts", json::array({json::array({a}), dest, "copy"}), json::array({"a.txt"})},
      {"paste_conflicts", json::array({json::array({a}), d.string()}), json::array()},
      // Copy and numbered names when the page leaves them out; the answer names
      // the copy where it landed.
      {"paste", json::array({json::array({a}), dest}),
       json{{"done", 1},
            {"errors", json::array()},
            {"placed", json::array({(d / "dest" / "a (2).txt").string()})}}},
      {"paste", json::array({json::array({"a.txt"}), dest, "move", "overwrite"}),
       json{{"done", 0},
            {"errors", json::array({"a.txt: フルパスではありません（a.txt）"})},
            {"placed", json::array()}}},
      {"make_folder", json::array({d.string(), "new"}), ""},
      {"make_folder", json::array({d.string(), "a:b"}), BAD_NAME_MESSAGE},
      {"rename", json::array({(d / "new").string(), "renamed"}), ""},
      {"delete", json::array({json::array({"a.txt"})}), "フルパスではありません（a.txt）"},
  };
  for (const Case& c : cases) {
    const CallOutcome out = f.bridge.call(c.method, c.args);
    ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << c.method << c.args.dump() << ": " << out.error;
    EXPECT_EQ(out.value, c.answer) << c.method << c.args.dump();
  }
  // The copy holds the source's bytes, so the numbered name was not given to the old file.
  EXPECT_EQ(testing::read_bytes(d / "dest" / "a (2).txt"), "abc");
  EXPECT_TRUE(fs::is_directory(d / "renamed"));

  // Runs after the pastes: "old" and the copied "abc" make 6 bytes in 2 files.
  const CallOutcome size = f.bridge.call("get_folder_size", json::array({dest}));
  ASSERT_EQ(size.kind, CallOutcome::Kind::ok) << size.error;
  json counts = size.value;
  // The time taken differs from run to run, so only its type is checked before it is removed from
  // the comparison.
  ASSERT_TRUE(counts["sec"].is_number()) << counts.dump();
  counts.erase("sec");
  EXPECT_EQ(counts, (json{{"size", 6},
                          {"files", 2},
                          {"dirs", 0},
                          {"cloud", 0},
                          {"errors", 0},
                          {"partial", false}}));
}

}  // namespace
}  // namespace zelmo
