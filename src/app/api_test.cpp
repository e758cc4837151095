// The bridge object's own methods: the settings record the page loads, the
// log line of the page, and running work on the window's thread.
#include "app/api.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/menu_top.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

TEST(MenuTop, FirstLevelWithoutAcceleratorMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"InfoCage FileShell > 解除", "infocage fileshell"},
      {"InfoCage FileShell(&I) > 解除", "infocage fileshell"},
      {"InfoCage FileShell(I)>解除", "infocage fileshell"},
      {" 送る(&N) ", "送る"},
      {"共有(&あ)", "共有"},
      {"A&&B (x)", "ab"},
      {"Tools (&12)", "tools (12)"},
      {"7-Zip > 開く", "7-zip"},
      {"", ""},
  };
  for (auto [in, want] : cases) EXPECT_EQ(_menu_top(in), want) << in;
}

TEST(TitleValue, NormalForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"#AABBCC", "#aabbcc"}, {" off ", "off"}, {"AUTO", "auto"}, {"blue", "auto"},
      {"#abc", "auto"},       {"#gg0000", "auto"}, {"", "auto"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(_title_value(in), want) << in;
}

struct ApiFixture {
  TempDir dir;
  TempDir home;
  ScopedEnv home_var{"HOME", home.path().string()};
  AppContext ctx{dir.path()};
};

TEST(GetSettings, RecordFromTheFileReadAfresh) {
  ApiFixture f;
  Api api(f.ctx, true, "/x/zelmo.html");
  write_bytes(f.dir / "zelmo_app.ini",
              "[window]\ntitle_color = #AABBCC\nbar_label =  ICON \n"
              "[behavior]\nlock_item = InfoCage FileShell > 解除\nmiddle_click = back\n"
              "[favorites]\n作業 = ~/work\n"
              "[tools]\n比較 = meld {paths}\n"
              "[shellmenu]\n解除 = InfoCage FileShell(&I) > 解除\n7z = 7-Zip > 開く\n");
  json s = api.get_settings();
  const std::string home = f.home.path().string();
  EXPECT_EQ(s["start"], home);
  EXPECT_EQ(s["home"], home);
  EXPECT_EQ(s["second_window"], true);
  EXPECT_EQ(s["favorites"].dump(), "[{\"name\":\"作業\",\"path\":\"" + home + "/work\"}]");
  EXPECT_EQ(s["tools"].dump(), R"(["比較"])");
  EXPECT_EQ(s["shellmenu"].dump(), R"(["解除","7z"])");
  EXPECT_EQ(s["shellmenu_lock"].dump(), "[true,false]");
  EXPECT_EQ(s["title_color"], "#aabbcc");
  EXPECT_EQ(s["bar_label"], "icon");
  EXPECT_EQ(s["middle_front"], false);
  EXPECT_EQ(s["version"], "v1.34.0（1.34.0.073_20261102_123559）");
  EXPECT_EQ(s["ini"], (f.dir / "zelmo_app.ini").string());
  EXPECT_EQ(s["timeout"], 5);
  EXPECT_TRUE(s["drives"].is_array());
  for (const char* key :
       {"show_hidden", "lock_mode", "lock_max", "lock_ui", "lnk_folder", "recent_max",
        "auto_refresh_sec", "preview", "preview_width", "theme", "bg", "bar"})
    EXPECT_TRUE(s.contains(key)) << key;

  // A hand edit applies at the next call.
  write_bytes(f.dir / "zelmo_app.ini",
              "[behavior]\nstart_folder = \"$HOME/Documents/x\"\n[window]\nbar_label = text\n");
  s = api.get_settings();
  EXPECT_EQ(s["start"], home + "/Documents/x");
  EXPECT_EQ(s["bar_label"], "full");
  EXPECT_EQ(s["favorites"].dump(), "[]");
}

TEST(Jslog, WritesTheTaggedMessage) {
  ApiFixture f;
  Api api(f.ctx, false, "");
  Bridge bridge;
  api.register_methods(bridge);
  EXPECT_EQ(bridge.call("jslog", json::array({"ページ: 読み込み完了\n"})).value, "");
  std::string log = read_bytes(f.dir / "zelmo_app.log");
  EXPECT_NE(log.find(" [js] ページ: 読み込み完了\r\n"), std::string::npos) << log;
}

// The window's thread stand-in: one thread running posted work in order.
class ThreadUi : public UiThread {
 public:
  ThreadUi() : worker_([this] { loop(); }) {}
  ~ThreadUi() override {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
  }
  bool post(std::function<void()> fn) override {
    std::lock_guard lock(m_);
    queue_.push_back(std::move(fn));
    cv_.notify_all();
    return true;
  }
  std::optional<std::vector<std::string>> save_dialog(const std::string&, const std::string&,
                                                      const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> open_dialog(bool,
                                                      const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::string> folder_dialog(const std::string&) override { return std::nullopt; }
  std::thread::id id() const { return worker_.get_id(); }

 private:
  void loop() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.erase(queue_.begin());
      }
      fn();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread worker_;
};

TEST(OnUi, RunsOnTheWindowThreadAndRaisesItsFailure) {
  ApiFixture f;
  Api api(f.ctx, false, "");
  ThreadUi ui;
  api.attach(nullptr, &ui);
  json where = api._on_ui([&] { return json(std::this_thread::get_id() == ui.id()); });
  EXPECT_EQ(where, true);
  try {
    api._on_ui([]() -> json { throw std::runtime_error("形式が違います"); });
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "形式が違います");
  }
}

TEST(OnUi, GivesUpAfterTheWaitAndDropsTheLateResult) {
  ApiFixture f;
  Api api(f.ctx, false, "");
  ThreadUi ui;
  api.attach(nullptr, &ui);
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  try {
    api._on_ui([open] { open.wait(); return json(1); }, 0.05);
    FAIL() << "no time-out";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "クリップボードの応答がありません");
  }
  gate.set_value();  // the late work finishes into a state nobody waits for
  EXPECT_EQ(api._on_ui([] { return json("next"); }), "next");
}

TEST(OnUi, WithoutAWindowThreadItFails) {
  ApiFixture f;
  Api api(f.ctx, false, "");
  EXPECT_THROW(api._on_ui([] { return json(1); }), std::runtime_error);
}

}  // namespace
}  // namespace zelmo
