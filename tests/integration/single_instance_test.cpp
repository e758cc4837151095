// Two real starts of the program in loopback mode, each in a private
// temporary folder and runtime folder: the second start hands its folder to
// the first, whose page receives it as a qxOpen event, and says so when it was
// asked to serve; or it opens its own server when the first does not take the
// request or the settings ask so. Starts one after another keep their port;
// a browser without the token gets a page that says where to go.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    fs::remove(prog / "zelmo_serve_port.txt");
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

TEST_F(TwoStarts, ServeWhileRunningSaysOnStandardOutputWhereTheFolderWent) {
  fs::create_directories(root / "最初");
  fs::create_directories(root / "後から");
  auto first = start({"--serve", (root / "最初").string()});
  auto line = first->read_line(15s);
  ASSERT_TRUE(line) << first->error_output();
  EventListener page(parse_url(*line));
  ASSERT_TRUE(page.wait_for("qxOpen(" + js_string((root / "最初").string()) + ")")) << log();

  struct Case {
    std::vector<std::string> args;
    std::string page_call;
    std::string says;
  };
  const Case cases[] = {
      {{"--serve", (root / "後から").string()},
       "qxOpen(" + js_string((root / "後から").string()) + ")",
       "ゼルモはすでに動いています。フォルダ " + (root / "後から").string() +
           " を動いている窓の新しいタブで開きました。"},
      {{"--serve"},
       "qxOpen(\"\")",
       "ゼルモはすでに動いています。動いている窓に新しいタブを開きました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    auto second = start(c.args);
    EXPECT_EQ(second->read_line(15s), c.says);
    EXPECT_EQ(second->wait(15s), 0) << second->error_output();
    EXPECT_TRUE(page.wait_for(c.page_call)) << log();
  }
}

// A socket listening on 127.0.0.1:`port` for as long as it lives, the way
// another program would hold the port.
class PortHolder {
 public:
  explicit PortHolder(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    held_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            ::listen(fd_, 1) == 0;
  }
  ~PortHolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

TEST_F(TwoStarts, ServerKeepsItsPortBetweenRunsAndMovesWhenItIsTaken) {
  const fs::path kept = prog / "zelmo_serve_port.txt";
  ASSERT_FALSE(fs::exists(kept));
  auto kept_port = [&] {
    std::string text = read_bytes(kept);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  };
  auto run = [&]() -> int {
    auto p = start({"--serve"});
    auto line = p->read_line(15s);
    if (!line) {
      ADD_FAILURE() << p->error_output();
      return 0;
    }
    const int port = parse_url(*line).port;
    p->kill();
    p->wait(15s);
    return port;
  };
  const int first = run();
  ASSERT_GT(first, 0);
  EXPECT_EQ(kept_port(), std::to_string(first));
  EXPECT_EQ(run(), first);

  PortHolder other(first);
  ASSERT_TRUE(other.held());
  const int moved = run();
  EXPECT_GT(moved, 0);
  EXPECT_NE(moved, first);
  EXPECT_EQ(kept_port(), std::to_string(moved));

  // A port named on the command line is used as named and not kept.
  auto named = start({"--serve=" + std::to_string(first)});
  EXPECT_EQ(named->wait(15s), 1);  // the port is held: no server, a start-up failure
  EXPECT_EQ(kept_port(), std::to_string(moved));
}

TEST_F(TwoStarts, PageWithoutTheTokenSaysToOpenThePrintedAddress) {
  auto p = start({"--serve"});
  auto line = p->read_line(15s);
  ASSERT_TRUE(line) << p->error_output();
  const Url url = parse_url(*line);
  httplib::Client cli("127.0.0.1", url.port);
  for (const std::string& path :
       {std::string("/"), "/?token=" + std::string(url.token.size(), '0')}) {
    SCOPED_TRACE(path);
    auto res = cli.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(res->body.find("<html lang=\"ja\">"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("起動したときに表示されたアドレス"), std::string::npos);
    EXPECT_EQ(res->body.find(url.token), std::string::npos);
  }
  // The page itself with the token, and a call without it, are as before.
  auto page = cli.Get("/?token=" + url.token);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  auto call = cli.Post("/api/get_settings", "[]", "application/json");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 401);
  EXPECT_EQ(json::parse(call->body)["error"], "認証されていません");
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
