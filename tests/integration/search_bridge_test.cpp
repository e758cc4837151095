// Content search through the real bridge, with arguments and answers crossing
// as JSON text the way both transports carry them: a search on one call
// while progress and cancel arrive on other calls, the estimate before it,
// and the answers the page reads. Real files in a private program folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/api.h"
#include "common/file_io.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

class SearchBridge : public ::testing::Test {
 protected:
  SearchBridge() {
    fs::create_directories(tmp_ / "app");
    fs::create_directories(tmp_ / "root");
    api_.register_methods(bridge_);
  }

  // One call as the page makes it, on its own thread like every bridge call.
  json call(const std::string& method, const json& args) const {
    const std::string sent = args.dump();
    CallOutcome out;
    std::thread worker([&] { out = bridge_.call(method, json::parse(sent)); });
    worker.join();
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << method << ": " << out.error;
    return json::parse(out.value.dump());
  }

  std::string root() const { return path_to_utf8(tmp_ / "root"); }
  void put(const std::string& name, const std::string& bytes) const {
    write_bytes(tmp_ / "root" / name, bytes);
  }
  std::string log_text() const {
    const fs::path log = tmp_ / "app" / "zelmo_app.log";
    return fs::exists(log) ? read_bytes(log) : "";
  }

  TempDir tmp_;
  AppContext ctx_{tmp_ / "app"};
  Api api_{ctx_, false, ""};
  Bridge bridge_;
};

TEST_F(SearchBridge, EstimateThenSearchThenOpenAHit) {
  put("メモ.txt", "一行目\n検索する語\n");
  put("data.csv", "a,検索,b\n");
  put("~$owner.txt", "検索");
  const json opts = {{"case", false},   {"regex", false}, {"recursive", true},
                     {"hidden", false}, {"names", false}, {"images", false}};

  const json estimate = call("grep_estimate", json::array({root(), opts}));
  EXPECT_EQ(estimate, (json{{"ok", true},
                            {"files", 2},
                            {"seconds", 0.0},
                            {"kinds", {{{"kind", "text"}, {"label", "テキスト"}, {"n", 2}}}}}));

  const json r = call("grep", json::array({root(), "検索", opts}));
  EXPECT_EQ(r["ok"], true);
  ASSERT_EQ(r["hits"].size(), 2u);
  EXPECT_EQ(r["hits"][0]["name"], "data.csv");
  EXPECT_EQ(r["hits"][0]["cols"], (json{{2, 4}}));
  EXPECT_EQ(r["hits"][1]["name"], "メモ.txt");
  EXPECT_EQ(r["hits"][1]["line"], 2);
  EXPECT_EQ(r["files"], 2);
  EXPECT_TRUE(r["ms"].is_number_integer());
  EXPECT_NE(log_text().find("[grep] 「検索」2 件 / 2 ファイル（"), std::string::npos) << log_text();
  EXPECT_EQ(call("grep_progress", json::array())["running"], false);

  // A hit whose file has gone since the search.
  json hit = r["hits"][1];
  fs::remove(tmp_ / "root" / "メモ.txt");
  EXPECT_EQ(call("grep_open", json::array({hit, "auto"})),
            "ファイルが見つかりません: " + hit["path"].get<std::string>());
}

TEST_F(SearchBridge, ProgressAndCancelArriveWhileASearchRuns) {
  constexpr int FILES = 3000;
  for (int i = 0; i < FILES; ++i) put("f" + std::to_string(10000 + i) + ".txt", "needle\n");
  // The search runs on its call's thread; this thread polls as the page does
  // and presses cancel once a file is done.
  json answer;
  std::atomic<bool> finished{false};
  std::thread search([&] {
    answer = call("grep", json::array({root(), "needle", json::object()}));
    finished.store(true);
  });
  json seen;
  bool cancelled = false;
  while (!finished.load()) {
    const CallOutcome p = bridge_.call("grep_progress", json::parse("[]"));
    ASSERT_EQ(p.kind, CallOutcome::Kind::ok);
    const json progress = json::parse(p.value.dump());
    if (progress["running"] == true && progress["done"].get<int>() >= 1 && !cancelled) {
      seen = progress;
      EXPECT_EQ(json::parse(bridge_.call("grep_cancel", json::parse("[]")).value.dump()), true);
      cancelled = true;
    }
    std::this_thread::yield();
  }
  search.join();
  ASSERT_TRUE(cancelled) << "the search ended before any poll saw it running";
  EXPECT_EQ(seen["total"], FILES);
  EXPECT_LE(seen["done"].get<int>(), FILES);
  EXPECT_TRUE(seen["elapsed"].is_number());
  EXPECT_TRUE(seen["rest"].is_number());
  EXPECT_EQ(answer["cancelled"], true);
  EXPECT_GE(answer["hits"].size(), 1u);
  EXPECT_LT(answer["hits"].size(), static_cast<std::size_t>(FILES));

  const json after = call("grep_progress", json::array());
  EXPECT_EQ(after["running"], false);
  EXPECT_EQ(after["done"], answer["files"]);
  EXPECT_EQ(after["total"], FILES);
  EXPECT_TRUE(fs::exists(tmp_ / "app" / "zelmo_grep_speed.json"));

  // The next search starts afresh: the cancel is forgotten.
  const json again = call("grep", json::array({root(), "needle", json::object()}));
  EXPECT_EQ(again["cancelled"], false);
  EXPECT_EQ(again["hits"].size(), 2000u);  // the default limit
  EXPECT_EQ(again["truncated"], true);
}

TEST_F(SearchBridge, NameModeAndFailuresAnswerTheirRecords) {
  fs::create_directories(tmp_ / "root" / ".git");
  put("readme.md", "");
  const json names =
      call("grep", json::array({root(), "GIT", {{"names", true}, {"recursive", false}}}));
  ASSERT_EQ(names["hits"].size(), 1u);
  EXPECT_EQ(names["hits"][0]["isdir"], true);
  EXPECT_EQ(names["exts"], json::array({"（名前）"}));
  EXPECT_FALSE(names.contains("ocr_new"));

  const std::string missing = path_to_utf8(tmp_ / "missing");
  EXPECT_EQ(call("grep", json::array({missing, "x"})),
            (json{{"ok", false}, {"message", "フォルダが見つかりません: " + missing}}));
  const json bad = call("grep", json::array({root(), "(", {{"regex", true}}}));
  EXPECT_EQ(bad["ok"], false);
  EXPECT_TRUE(
      bad["message"].get<std::string>().starts_with("正規表現の書き方が正しくありません: "));

  // Arguments of the wrong type are refused by the bridge itself.
  EXPECT_EQ(bridge_.call("grep", json::parse(R"([1, "x", {}])")).kind,
            CallOutcome::Kind::bad_arguments);
}

}  // namespace
}  // namespace zelmo
