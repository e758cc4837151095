// Symbolic links through the page's methods, as the transports carry them:
// list_dir shows what a link leads to and marks it, get_folder_size counts a
// link as itself, and paste and delete take a link as a link, never touching
// what it leads to. Real files, the real freedesktop.org Trash (GIO) in a
// private data folder.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/api.h"
#include "common/file_io.h"
#include "common/text.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

bool is_link(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }
bool exists_itself(const fs::path& p) { return fs::exists(fs::symlink_status(p)); }

// The names below `root`, links not followed, sorted.
std::vector<std::string> tree_of(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    out.push_back(u8(it->path().lexically_relative(root)));
  std::sort(out.begin(), out.end());
  return out;
}

class Links : public ::testing::Test {
 protected:
  // GIO reads the data folder (and home) once, at its first use, so they are
  // set for the whole suite before anything here touches the Trash.
  static void SetUpTestSuite() {
    data_ = new TempDir();
    xdg_ = new ScopedEnv("XDG_DATA_HOME", u8(data_->path()));
    home_ = new ScopedEnv("HOME", u8(data_->path()));
    fs::create_directories(data_->path() / "app");
  }
  static void TearDownTestSuite() {
    delete home_;
    delete xdg_;
    delete data_;
  }

  Links() { api_.register_methods(bridge_); }

  void SetUp() override {
    // Never let a test send files to the real user's Trash.
    ASSERT_EQ(fs::path(g_get_user_data_dir()), data_->path())
        << "GIO was used before this suite could give it a private data folder";
  }

  // One call as the page makes it: arguments and answer cross as JSON text.
  json call(const std::string& method, const json& args) {
    const CallOutcome out = bridge_.call(method, json::parse(args.dump()));
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << method << ": " << out.error;
    return json::parse(out.value.dump());
  }

  std::map<std::string, json> listed(const fs::path& folder) {
    const json r = call("list_dir", json::array({u8(folder), true}));
    std::map<std::string, json> out;
    for (const json& item : r.at("items")) out[item.at("name")] = item;
    return out;
  }

  // What the count of `folder` answers, without the time it took.
  json size_of(const fs::path& folder) {
    json r = call("get_folder_size", json::array({u8(folder)}));
    r.erase("sec");
    return r;
  }

  static json counted(std::uint64_t size, int files, int dirs) {
    return json{{"size", size}, {"files", files}, {"dirs", dirs},
                {"cloud", 0},   {"errors", 0},    {"partial", false}};
  }

  // The items in the Trash, by name, links not followed.
  static std::vector<std::string> in_trash() {
    const fs::path files = data_->path() / "Trash" / "files";
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(files, ec)) out.push_back(u8(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
  }
  static fs::path trashed(const std::string& name) { return data_->path() / "Trash/files" / name; }
  static void empty_trash() { fs::remove_all(data_->path() / "Trash"); }

  AppContext ctx_{data_->path() / "app"};
  Api api_{ctx_, false, ""};
  Bridge bridge_;
  static inline TempDir* data_ = nullptr;
  static inline ScopedEnv* xdg_ = nullptr;
  static inline ScopedEnv* home_ = nullptr;
};

// Beside a real folder and file: links to each, a link that leads nowhere and
// one that leads back to itself.
struct Fixture {
  TempDir dir;
  fs::path at = dir / "here";
  Fixture() {
    fs::create_directories(at / "docs");
    write_bytes(at / "docs/a.txt", "abc");
    write_bytes(at / "note.txt", "12345");
    fs::create_directory_symlink("docs", at / "docs-link");
    fs::create_symlink("note.txt", at / "note-link");
    fs::create_symlink("missing", at / "gone");
    fs::create_symlink("ring", at / "ring");
  }
};

TEST_F(Links, ListedAsWhatTheyLeadToAndMarked) {
  Fixture f;
  const auto items = listed(f.at);
  struct Case {
    const char* name;
    bool dir;
    json size;
    bool link;
  };
  const Case cases[] = {
      {"docs", true, nullptr, false},     {"note.txt", false, 5, false},
      {"docs-link", true, nullptr, true}, {"note-link", false, 5, true},
      {"gone", false, nullptr, true},     {"ring", false, nullptr, true},
  };
  ASSERT_EQ(items.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json& item = items.at(c.name);
    EXPECT_EQ(item.at("dir"), c.dir);
    EXPECT_EQ(item.at("size"), c.size);
    EXPECT_EQ(item.at("link"), c.link);
    EXPECT_TRUE(item.at("mtime").is_number());
  }
  // A link shows its target's time.
  EXPECT_EQ(items.at("docs-link").at("mtime"), items.at("docs").at("mtime"));
  EXPECT_EQ(items.at("note-link").at("mtime"), items.at("note.txt").at("mtime"));

  // A linked folder opens under the link's own path.
  const json inside = call("list_dir", json::array({u8(f.at / "docs-link")}));
  EXPECT_EQ(inside.at("path"), u8(f.at / "docs-link"));
  EXPECT_EQ(inside.at("parent"), u8(f.at));
  ASSERT_EQ(inside.at("items").size(), 1u) << inside;
  EXPECT_EQ(inside.at("items")[0].at("name"), "a.txt");
}

TEST_F(Links, AFolderSizeCountsEachLinkAsItselfOnly) {
  Fixture f;
  // A loop back to the top and a second way into "docs" change nothing.
  fs::create_directory_symlink("..", f.at / "docs" / "up");
  fs::create_directory_symlink("../docs", f.at / "docs" / "again");
  // a.txt, note.txt and every link by the length of what it names.
  const std::uint64_t links = 4 + 8 + 7 + 4 + 2 + 7;  // docs-link … again
  EXPECT_EQ(size_of(f.at), counted(3 + 5 + links, 2 + 6, 1));
  // Asked for by its own path, a linked folder is the folder it leads to.
  EXPECT_EQ(size_of(f.at / "docs-link"), counted(3 + 2 + 7, 3, 0));
}

// Each paste starts from a fresh fixture; "into" is an empty folder unless
// something of the link's name is put there first.
TEST_F(Links, PastedAsLinksWithTheirTargetsUntouched) {
  enum class InWay { nothing, folder, link };
  struct Case {
    const char* name;
    const char* mode;
    const char* same;
    InWay in_way;
  };
  const Case cases[] = {
      {"docs-link", "copy", "rename", InWay::nothing},
      {"docs-link", "move", "rename", InWay::nothing},
      {"note-link", "copy", "rename", InWay::nothing},
      {"note-link", "move", "rename", InWay::nothing},
      {"gone", "copy", "rename", InWay::nothing},
      {"gone", "move", "rename", InWay::nothing},
      // Over a folder of the same name: the link replaces it, nothing is merged
      // into the folder the link leads to.
      {"docs-link", "copy", "overwrite", InWay::folder},
      {"docs-link", "move", "overwrite", InWay::folder},
      // Over another link: replaced, neither target touched.
      {"docs-link", "copy", "overwrite", InWay::link},
      {"gone", "move", "overwrite", InWay::link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode + "/" + c.same);
    empty_trash();
    Fixture f;
    const fs::path into = f.dir / "into";
    const fs::path other = f.dir / "other";
    fs::create_directories(into);
    fs::create_directories(other);
    write_bytes(other / "o.txt", "other");
    if (c.in_way == InWay::folder) {
      fs::create_directory(into / c.name);
      write_bytes(into / c.name / "old.txt", "old");
    } else if (c.in_way == InWay::link) {
      fs::create_directory_symlink(other, into / c.name);
    }
    const fs::path src = f.at / c.name;
    const fs::path target = fs::read_symlink(src);

    const json answer =
        call("paste", json::array({json::array({u8(src)}), u8(into), c.mode, c.same}));
    EXPECT_EQ(answer, (json{{"done", 1},
                            {"errors", json::array()},
                            {"placed", json::array({u8(into / c.name)})}}));
    EXPECT_TRUE(is_link(into / c.name));
    EXPECT_EQ(fs::read_symlink(into / c.name), target);
    // A copy leaves the link where it was; a move takes it away.
    const bool copy = std::string(c.mode) == "copy";
    EXPECT_EQ(exists_itself(src), copy);
    EXPECT_EQ(is_link(src), copy);
    // What the links lead to is as it was.
    EXPECT_EQ(tree_of(f.at / "docs"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(read_bytes(f.at / "docs/a.txt"), "abc");
    EXPECT_EQ(read_bytes(f.at / "note.txt"), "12345");
    EXPECT_EQ(tree_of(other), std::vector<std::string>{"o.txt"});
    // What was in the way went to the Trash as it was.
    if (c.in_way == InWay::folder) {
      ASSERT_EQ(in_trash(), std::vector<std::string>{c.name});
      EXPECT_EQ(read_bytes(trashed(c.name) / "old.txt"), "old");
    } else if (c.in_way == InWay::link) {
      ASSERT_EQ(in_trash(), std::vector<std::string>{c.name});
      EXPECT_EQ(fs::read_symlink(trashed(c.name)), other);
    } else {
      EXPECT_EQ(in_trash(), std::vector<std::string>{});
    }
  }
}

// A real folder pasted with overwrite over a link to a folder of that name
// takes the link's place; the folder it led to gets nothing.
TEST_F(Links, AFolderPastedOverALinkReplacesTheLinkOnly) {
  for (const char* mode : {"copy", "move"}) {
    SCOPED_TRACE(mode);
    empty_trash();
    Fixture f;
    const fs::path into = f.dir / "into";
    fs::create_directories(into / "elsewhere");
    write_bytes(into / "elsewhere/e.txt", "e");
    fs::create_directory_symlink(into / "elsewhere", into / "docs");

    const json answer =
        call("paste", json::array({json::array({u8(f.at / "docs")}), u8(into), mode, "overwrite"}));
    EXPECT_EQ(answer.at("errors"), json::array()) << answer;
    EXPECT_FALSE(is_link(into / "docs"));
    EXPECT_EQ(read_bytes(into / "docs/a.txt"), "abc");
    EXPECT_EQ(tree_of(into / "elsewhere"), std::vector<std::string>{"e.txt"});
    ASSERT_EQ(in_trash(), std::vector<std::string>{"docs"});
    EXPECT_TRUE(is_link(trashed("docs")));
  }
}

TEST_F(Links, DeletedAsLinksToTheTrashOrForGood) {
  for (const char* method : {"delete", "delete_permanently"}) {
    SCOPED_TRACE(method);
    empty_trash();
    Fixture f;
    const std::vector<std::string> names = {"docs-link", "note-link", "gone", "ring"};
    json paths = json::array();
    for (const std::string& n : names) paths.push_back(u8(f.at / n));

    EXPECT_EQ(call(method, json::array({paths})), "");
    for (const std::string& n : names) EXPECT_FALSE(exists_itself(f.at / n)) << n;
    EXPECT_EQ(tree_of(f.at), (std::vector<std::string>{"docs", "docs/a.txt", "note.txt"}));
    EXPECT_EQ(read_bytes(f.at / "docs/a.txt"), "abc");
    EXPECT_EQ(read_bytes(f.at / "note.txt"), "12345");
    if (std::string(method) == "delete") {
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(in_trash(), sorted);
      for (const std::string& n : names) EXPECT_TRUE(is_link(trashed(n))) << n;
      EXPECT_EQ(fs::read_symlink(trashed("docs-link")), "docs");
    } else {
      EXPECT_EQ(in_trash(), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace zelmo
