// The bridge object: running work on the window's thread, with the
// operation that waited named when it does not answer.
#include "app/api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

struct ApiFixture {
  TempDir dir;
  TempDir home;
  ScopedEnv home_var{testing::PROFILE_VARIABLE, home.path().string()};
  AppContext ctx{dir.path()};
};

std::set<std::string> names_called_in(const std::filesystem::path& file) {
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty()) << file << " not read";
  // call('name', …) and call<Type>('name', …)
  const std::regex call(R"(\bcall\s*(?:<[^(]*>)?\(\s*['"]([A-Za-z0-9_]+)['"])");
  std::set<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
    out.insert((*it)[1]);
  return out;
}

// The main page's calls, and the FAQ tab's, whose script is a page of its own.
std::set<std::string> names_the_page_calls() {
  const std::filesystem::path page = std::filesystem::path(ZELMO_SOURCE_DIR) / "page";
  std::set<std::string> out = names_called_in(page / "src" / "bridge" / "api.ts");
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(page / "faq", ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".ts" || name.find(".test.") != std::string::npos) continue;
    const std::set<std::string> more = names_called_in(entry.path());
    out.insert(more.begin(), more.end());
  }
  EXPECT_FALSE(ec) << ec.message();
  return out;
}

// A method the page calls that the program does not offer (or offers under
// another spelling) fails here instead of in the user's hands.
TEST(Api, OffersExactlyTheMethodsThePageCalls) {
  ApiFixture f;
  Api api(f.ctx, false, "");
  Bridge bridge;
  api.register_methods(bridge);
  api.attach_faq(bridge);
  const std::vector<std::string> offered = bridge.names();
  EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), names_the_page_calls());
  // Offering them all a second time is a wiring fault, not a silent overwrite.
  EXPECT_THROW(api.register_methods(bridge), std::invalid_argument);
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
  json where =
      api._on_ui([&] { return json(std::this_thread::get_id() == ui.id()); }, "クリップボード");
  EXPECT_EQ(where, true);
  try {
    api._on_ui([]() -> json { throw std::runtime_error("形式が違います"); }, "クリップボード");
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
  // The caller names what it waited for.
  const std::pair<const char*, const char*> cases[] = {
      {"クリップボード", "クリップボードの応答がありません"},
      {"ファイルを選ぶ画面", "ファイルを選ぶ画面の応答がありません"},
  };
  for (auto [what, message] : cases) {
    try {
      api._on_ui(
          [open] {
            open.wait();
            return json(1);
          },
          what, 0.05);
      FAIL() << "no time-out";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  gate.set_value();  // the late work finishes into a state nobody waits for
  EXPECT_EQ(api._on_ui([] { return json("next"); }, "クリップボード"), "next");
}

TEST(OnUi, WithoutAWindowThreadItFails) {
  ApiFixture f;
  Api api(f.ctx, false, "");
  try {
    api._on_ui([] { return json(1); }, "クリップボード");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "画面がないため、この操作はできません");
  }
}

}  // namespace
}  // namespace zelmo
