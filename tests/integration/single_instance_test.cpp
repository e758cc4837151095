// Two real starts of the program in loopback mode, each in a private
// temporary folder and runtime folder: the second start hands its folder to
// the first, whose page receives it as a qxOpen event; or it opens its own
// server when the first does not take the request or the settings ask so.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/json.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

struct Url {
  int port = 0;
  std::string token;
};

Url parse_url(const std::string& line) {
  // http://127.0.0.1:PORT/?token=TOKEN
  Url u;
  auto colon = line.rfind(':');
  auto slash = line.find('/', colon);
  u.port = std::stoi(line.substr(colon + 1, slash - colon - 1));
  u.token = line.substr(line.find("token=") + 6);
  return u;
}

// A page stand-in: holds /events open and collects the script lines.
class EventListener {
 public:
  explicit EventListener(const Url& url) : client_("127.0.0.1", url.port) {
    thread_ = std::thread([this, url] {
      client_.Get("/events?token=" + url.token, [this](const char* data, size_t n) {
        std::lock_guard lock(m_);
        buffer_.append(data, n);
        for (size_t nl; (nl = buffer_.find("\n\n")) != std::string::npos;) {
          std::string frame = buffer_.substr(0, nl);
          buffer_.erase(0, nl + 2);
          if (frame.rfind("data: ", 0) == 0) lines_.push_back(frame.substr(6));
        }
        cv_.notify_all();
        return !stop_;
      });
    });
  }
  ~EventListener() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    client_.stop();
    thread_.join();
  }
  // Waits until `line` has arrived (at most `limit`).
  bool wait_for(const std::string& line, std::chrono::seconds limit = 15s) {
    std::unique_lock lock(m_);
    return cv_.wait_for(
        lock, limit, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(m_);
    return lines_;
  }

 private:
  httplib::Client client_;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::string buffer_;
  std::vector<std::string> lines_;
  bool stop_ = false;
};

struct TwoStarts : ::testing::Test {
  TempDir root;
  fs::path prog = root / "app";
  std::map<std::string, std::string> env;

  void SetUp() override {
    fs::copy(ZELMO_DIST_DIR, prog, fs::copy_options::recursive);
    fs::remove(prog / "zelmo_app.log");
    fs::create_directories(root / "temp");
    fs::create_directories(root / "run");
    fs::create_directories(root / "home");
    env = {{"TEMP", (root / "temp").string()},
           {"XDG_RUNTIME_DIR", (root / "run").string()},
           {"HOME", (root / "home").string()},
           {"DISPLAY", ""},
           {"WAYLAND_DISPLAY", ""}};
  }
  std::unique_ptr<ChildProcess> start(std::vector<std::string> args) {
    args.insert(args.begin(), (prog / "zelmo_app").string());
    return std::make_unique<ChildProcess>(args, env, root.path().string());
  }
  std::string log() {
    auto p = prog / "zelmo_app.log";
    return fs::exists(p) ? read_bytes(p) : std::string();
  }
  // The program logs a hand-over just after passing it to the page, so a
  // line may still be on its way when the page has seen the call.
  bool log_gets(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (log().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  static std::string js_string(const std::string& s) { return json(s).dump(-1, ' ', true); }
};

TEST_F(TwoStarts, SecondStartHandsItsFolderToTheFirst) {
  fs::create_directories(root / "最初");
  fs::create_directories(root / "二番目");
  write_bytes(root / "二番目" / "memo.txt", "x");

  auto first = start({"--serve", (root / "最初").string()});
  auto line = first->read_line(15s);
  ASSERT_TRUE(line) << first->error_output();
  EventListener page(parse_url(*line));
  // The first instance's own folder arrives once the page is there.
  ASSERT_TRUE(page.wait_for("qxOpen(" + js_string((root / "最初").string()) + ")")) << log();

  auto second = start({"-x", (root / "二番目" / "memo.txt").string()});
  EXPECT_EQ(second->wait(15s), 0) << second->error_output();
  EXPECT_FALSE(second->read_line(100ms).has_value());  // no server of its own
  EXPECT_TRUE(page.wait_for("qxOpen(" + js_string((root / "二番目").string()) + ")")) << log();

  auto third = start({(root / "none").string()});
  EXPECT_EQ(third->wait(15s), 0);
  EXPECT_TRUE(page.wait_for("qxOpen(\"\")"));
  EXPECT_TRUE(log_gets("[second] タブを足しました: *")) << log();
  EXPECT_FALSE(fs::exists(root / "temp" / "qx_open_request.txt"));
}

TEST_F(TwoStarts, FirstWithoutItsPageDoesNotTakeTheRequest) {
  auto first = start({"--serve"});
  ASSERT_TRUE(first->read_line(15s));
  // No page has connected, so the request is not taken and the second
  // start shows a page of its own.
  auto second = start({});
  auto own = second->read_line(20s);
  ASSERT_TRUE(own) << second->error_output();
  EXPECT_EQ(own->rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_NE(log().find("[second] 先に動いている窓が応答しないので、別の窓で起動します"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(root / "temp" / "qx_open_request.txt"));

  Url url = parse_url(*own);
  httplib::Client cli("127.0.0.1", url.port);
  auto res = cli.Post("/api/get_settings", {{"Authorization", "Bearer " + url.token}}, "[]",
                      "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["second_window"], false);
}

TEST_F(TwoStarts, WindowSettingOpensASecondWindowAtOnce) {
  write_bytes(prog / "zelmo_app.ini", "[behavior]\nsecond_launch = window\n");
  auto first = start({"--serve"});
  ASSERT_TRUE(first->read_line(15s));
  auto second = start({"--serve"});
  auto own = second->read_line(15s);
  ASSERT_TRUE(own);
  Url url = parse_url(*own);
  httplib::Client cli("127.0.0.1", url.port);
  auto res = cli.Post("/api/get_settings", {{"Authorization", "Bearer " + url.token}}, "[]",
                      "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["second_window"], true);
  EXPECT_EQ(log().find("[second]"), std::string::npos);
}

TEST_F(TwoStarts, MissingPageIsAStartupFailure) {
  fs::remove(prog / "_internal" / "zelmo.html");
  auto p = start({"--serve"});
  EXPECT_EQ(p->wait(15s), 1);
  EXPECT_NE(p->error_output().find("ゼルモ — 起動できません"), std::string::npos);
  EXPECT_NE(p->error_output().find("zelmo.html が見つかりません"), std::string::npos);
  EXPECT_NE(log().find("[start] 起動できません: zelmo.html が見つかりません"), std::string::npos)
      << log();
}

}  // namespace
}  // namespace zelmo
