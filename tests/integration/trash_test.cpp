// The Trash through the real bridge, with arguments and answers crossing as
// JSON text: items deleted with `delete` are listed by `trash_list` with their
// original place, go back with `trash_restore` (a missing original folder made
// again, a taken name answered as a clash, then numbered or overwritten as the
// user chooses) and go for good with `trash_empty`. Real files; a private Trash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/api.h"
#include "common/file_io.h"
#include "support/private_trash.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Each test drives the app's methods through a Bridge, as the page would, on files under its own
// dir_. The Trash itself is shared between tests, so helpers pick out this test's items by
// original path, while `trash_empty` clears everything.
class TrashBridge : public ::testing::Test {
 protected:
  TrashBridge() {
    testing::private_data_home();
    fs::create_directories(app_.path());
    api_.register_methods(bridge_);
  }
  // A fatal failure in SetUp keeps the test body from running, which matters because some bodies
  // empty the whole Trash.
  void SetUp() override { ASSERT_PRIVATE_TRASH(); }

  // Arguments and answer are both dumped and parsed again, so only what survives as JSON text gets
  // across. The method runs on a thread of its own, and the join before `out` is read makes a lock
  // needless.
  json call(const std::string& method, const json& args) const {
    const std::string sent = args.dump();
    CallOutcome out;
    std::thread worker([&] { out = bridge_.call(method, json::parse(sent)); });
    worker.join();
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << method << ": " << out.error;
    return json::parse(out.value.dump());
  }

  std::string at(const std::string& rel) const { return path_to_utf8(dir_ / rel); }

  // `delete` takes one argument that is itself a list, hence the nesting: two names are sent as
  // [[p1, p2]]. An empty string is the answer for success.
  void trash(const std::vector<std::string>& rels) const {
    json paths = json::array();
    for (const std::string& r : rels) paths.push_back(at(r));
    ASSERT_EQ(call("delete", json::array({paths})), "");
  }

  // This test's items in the Trash, by original path (other tests share it).
  json listed() const {
    const json answer = call("trash_list", json::array());
    EXPECT_EQ(answer["error"], "");
    json mine = json::array();
    // The added slash keeps out a neighbour whose name merely starts the same: with /tmp/a as the
    // folder, /tmp/ab/x does not match.
    for (const json& item : answer["items"])
      if (item["orig_path"].get<std::string>().rfind(path_to_utf8(dir_.path()) + "/", 0) == 0)
        mine.push_back(item);
    return mine;
  }

  // Lists the Trash afresh on each call and returns the first match. A miss records a failure but
  // does not stop the test, so the caller goes on with an empty id.
  std::string id_of(const std::string& rel) const {
    for (const json& item : listed())
      if (item["orig_path"] == at(rel)) return item["id"];
    ADD_FAILURE() << rel << " is not in the Trash";
    return "";
  }

  // The order of these members matters: ctx_ is built from app_'s path and api_ from ctx_.
  // Destruction runs backwards, so bridge_ goes before the api_ whose methods are registered in
  // it.
  TempDir dir_;
  TempDir app_;
  AppContext ctx_{app_.path()};
  Api api_{ctx_, false, ""};
  Bridge bridge_;
};

TEST_F(TrashBridge, ListsWhatWasDeletedWithItsPlaceTimeAndSize) {
  write_bytes(dir_ / "メモ.txt", "12345");
  fs::create_directories(dir_ / "資料/中");
  write_bytes(dir_ / "資料/中/x.txt", "x");
  // The two readings bracket the deletion, and the checks below allow a second either way. A
  // deletion at 100.9 kept as 100 lies below a `before` of 100.8, yet passes the bound of 99.8.
  const double before = now_seconds();
  trash({"メモ.txt", "資料"});
  const double after = now_seconds();

  const json items = listed();
  ASSERT_EQ(items.size(), 2u) << items;
  for (const json& item : items) {
    // The order of the listing is not relied on; the name decides which expectations apply. A
    // folder has a null size, the file its 5 bytes.
    const bool folder = item["name"] == "資料";
    SCOPED_TRACE(item.dump());
    EXPECT_EQ(item["orig_path"], at(folder ? "資料" : "メモ.txt"));
    EXPECT_EQ(item["dir"], folder);
    EXPECT_EQ(item["size"], folder ? json(nullptr) : json(5));
    // The Trash keeps whole seconds of local time.
    EXPECT_GE(item["deleted"].get<double>(), before - 1);
    EXPECT_LE(item["deleted"].get<double>(), after + 1);
    EXPECT_TRUE(fs::exists(path_from_utf8(item["id"].get<std::string>())));
  }
}

TEST_F(TrashBridge, RestoresToTheOriginalPlaceMakingAMissingFolderAgain) {
  fs::create_directories(dir_ / "gone/deeper");
  write_bytes(dir_ / "gone/deeper/c.txt", "C");
  write_bytes(dir_ / "a.txt", "A");
  trash({"gone/deeper/c.txt", "a.txt"});
  // Deleting c.txt left its folders standing empty; with both levels removed, the restore has to
  // make gone and gone/deeper again.
  fs::remove_all(dir_ / "gone");

  // The outer array is the argument list and the inner one the ids. `placed` is expected in the
  // order of the ids sent.
  const json r = call("trash_restore",
                      json::array({json::array({id_of("gone/deeper/c.txt"), id_of("a.txt")})}));
  EXPECT_EQ(r, (json{{"done", 2},
                     {"errors", json::array()},
                     {"placed", {at("gone/deeper/c.txt"), at("a.txt")}},
                     {"clashes", json::array()}}));
  EXPECT_EQ(read_bytes(dir_ / "gone/deeper/c.txt"), "C");
  EXPECT_EQ(read_bytes(dir_ / "a.txt"), "A");
  EXPECT_EQ(listed().size(), 0u);
}

TEST_F(TrashBridge, ATakenNameIsAClashThenNumberedOrOverwrittenAsChosen) {
  struct Case {
    // Sent as the second argument of `trash_restore`, the user's choice for a taken name.
    std::string same;
    // Where the restored "old" must end up, relative to dir_.
    std::string placed;
    // What x.txt must hold afterwards: "new" if the restored file was numbered, "old" if it took
    // the place.
    std::string at_x;
  };
  for (const Case& c : {Case{"rename", "x (2).txt", "new"}, Case{"overwrite", "x.txt", "old"}}) {
    SCOPED_TRACE(c.same);
    write_bytes(dir_ / "x.txt", "old");
    trash({"x.txt"});
    write_bytes(dir_ / "x.txt", "new");
    // Read once and used for both restores, since the first one must leave the item where it is in
    // the Trash.
    const std::string id = id_of("x.txt");

    // Without a choice nothing moves and the taken names come back.
    EXPECT_EQ(call("trash_restore", json::array({json::array({id})})),
              (json{{"done", 0},
                    {"errors", json::array()},
                    {"placed", json::array()},
                    {"clashes", {"x.txt"}}}));
    EXPECT_EQ(read_bytes(dir_ / "x.txt"), "new");
    EXPECT_TRUE(fs::exists(path_from_utf8(id)));

    const json r = call("trash_restore", json::array({json::array({id}), c.same}));
    EXPECT_EQ(r["done"], 1) << r;
    EXPECT_EQ(r["placed"], json::array({at(c.placed)}));
    EXPECT_EQ(read_bytes(dir_ / c.placed), "old");
    EXPECT_EQ(read_bytes(dir_ / "x.txt"), c.at_x);
    if (c.same == "overwrite") {
      // What was in the way is in the Trash now, not lost.
      const json items = listed();
      ASSERT_EQ(items.size(), 1u) << items;
      EXPECT_EQ(read_bytes(path_from_utf8(items[0]["id"].get<std::string>())), "new");
    }
    // Each round starts clean. An x.txt still in the Trash would have the same original path as
    // the next round's, and id_of takes the first match.
    call("trash_empty", json::array());
    fs::remove(dir_ / "x.txt");
    // After the overwrite round this file does not exist; fs::remove then just returns false.
    fs::remove(dir_ / "x (2).txt");
  }
}

TEST_F(TrashBridge, RefusesWhatIsNotAnItemInTheTrash) {
  // A folder named like a Trash's own: only the user's Trash folders count.
  fs::create_directories(dir_ / "files");
  write_bytes(dir_ / "files/keep.txt", "K");
  // An existing file outside the Trash, an empty id and a relative one. Each must come back as an
  // entry in `errors` of a call that itself succeeds, as call() expects.
  for (const std::string& id : {at("files/keep.txt"), std::string(""), std::string("relative")}) {
    const json r = call("trash_restore", json::array({json::array({id})}));
    EXPECT_EQ(r["done"], 0) << id;
    ASSERT_EQ(r["errors"].size(), 1u) << r;
    EXPECT_NE(r["errors"][0].get<std::string>().find("ごみ箱にその項目がありません"),
              std::string::npos);
  }
  EXPECT_EQ(read_bytes(dir_ / "files/keep.txt"), "K");
}

TEST_F(TrashBridge, EmptyingDeletesEveryItemAndItsRecordForGood) {
  write_bytes(dir_ / "a.txt", "A");
  fs::create_directories(dir_ / "tree/sub");
  write_bytes(dir_ / "tree/sub/b.txt", "B");
  trash({"a.txt", "tree"});
  ASSERT_EQ(listed().size(), 2u);

  EXPECT_EQ(call("trash_empty", json::array()), "");
  // Compares the whole answer, not listed(), because emptying covers items of other tests too.
  EXPECT_EQ(call("trash_list", json::array()), (json{{"items", json::array()}, {"error", ""}}));
  const fs::path home_trash = testing::private_data_home() / "Trash";
  EXPECT_TRUE(testing::trash_contents(home_trash).empty());
  // The info folder holds a record for each trashed item, so a record outliving its item would
  // show here.
  EXPECT_TRUE(fs::is_empty(home_trash / "info"));
  EXPECT_NE(read_bytes(app_ / "zelmo_app.log").find("[trash] ごみ箱を空にしました"),
            std::string::npos);
}

}  // namespace
}  // namespace zelmo
