// What the gui tests show in a window: a small page with the bridge client,
// a bridge whose "report" method lets the page hand results back to the
// test, and a window owned by the test but created and destroyed on the UI
// thread. Test-only; waits never assert durations, they only bound them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "gui_session.h"
#include "support/temp_dir.h"
#include "web/bridge.h"
#include "web/gtk/gtk_web_window_linux.h"

namespace zelmo::testing {

// The page's bridge client is the same small protocol the program's page
// speaks: post {id, method, args} as JSON text, get zelmo._settle(record)
// back, the record holding the value or the error's kind and text.
inline constexpr char TEST_PAGE[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>start</title>
<style>
  body { margin: 0; background: #ffffff; font: 28px sans-serif; color: #000000; }
  #box { width: 240px; height: 160px; background: #cc3333; }
</style></head>
<body>
<div id="box"></div>
<p>ゼルモ テスト</p>
<a id="web" href="https://example.invalid/from-link">web</a>
<a id="blank" href="https://example.invalid/new-tab" target="_blank">tab</a>
<a id="local" href="other.html">other page</a>
<script>
window.zelmo = {
  next: 1,
  pending: {},
  call(method, ...args) {
    return new Promise((resolve, reject) => {
      const id = this.next++;
      this.pending[id] = { resolve, reject };
      window.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id, method, args }));
    });
  },
  _settle(record) {
    const p = this.pending[record.id];
    if (!p) return;
    delete this.pending[record.id];
    if (record.ok) p.resolve(record.value);
    else p.reject(Object.assign(new Error(record.error.text), { kind: record.error.kind }));
  },
};
function report(label, value) { return zelmo.call('report', label, value === undefined ? null : value); }
function settleTo(label, promise) {
  promise.then(v => report(label, { ok: true, value: v }),
               e => report(label, { ok: false, error: e.message, kind: e.kind }));
}
// Text the page itself holds, so it crosses the bridge from the page side.
const PAGE_TEXT = 'ゼルモ📁 \u2028 "q" \\ <\/script>';
</script>
</body></html>
)HTML";

// Values the page reported, by label, in arrival order.
class Reports {
 public:
  void add(const std::string& label, json value) {
    std::lock_guard lock(mu_);
    seen_[label].push_back(std::move(value));
    cv_.notify_all();
  }

  // The first value reported under `label`, waiting for it.
  std::optional<json> wait(const std::string& label, double seconds = 60.0) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return seen_.count(label) > 0; }))
      return std::nullopt;
    return seen_[label].front();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, std::vector<json>> seen_;
};

// echo(v) answers v; echo_after(v, ms) answers v after a pause, so answers
// can overtake each other; fail() throws; report(label, v) hands v to the test.
inline void add_test_methods(Bridge& bridge, std::shared_ptr<Reports> reports) {
  bridge.add("echo", [](const json& args) { return arg_json(args, 0); });
  bridge.add("echo_after", [](const json& args) {
    std::this_thread::sleep_for(std::chrono::milliseconds(arg_int(args, 1)));
    return arg_json(args, 0);
  });
  bridge.add("fail", [](const json&) -> json { throw std::runtime_error("わざと失敗しました"); });
  bridge.add("report", [reports](const json& args) {
    reports->add(arg_string(args, 0), arg_json(args, 1));
    return json();
  });
}

// A program folder with the test page, a bridge and a log.
struct PageSetup {
  TempDir dir;
  AppContext ctx{dir.path()};
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
  Bridge bridge;

  PageSetup() {
    // Users keep programs in folders with spaces, Japanese and URL syntax in
    // their names; the page's address must still be recognised as its own.
    std::filesystem::create_directories(folder());
    write_bytes(page(), TEST_PAGE);
    write_bytes(folder() / "other.html", "<!doctype html><title>other</title>");
    add_test_methods(bridge, reports);
  }
  std::filesystem::path folder() const { return dir / "プログラム フォルダ #1 [x]"; }
  std::filesystem::path page() const { return folder() / "page.html"; }
  std::string log() const {
    std::error_code ec;
    return std::filesystem::exists(dir / "zelmo_app.log", ec) ? read_bytes(dir / "zelmo_app.log")
                                                              : "";
  }
};

// A window created on the UI thread and destroyed there.
class TestWindow {
 public:
  TestWindow(PageSetup& setup, const std::string& title = "ゼルモ テスト窓",
             std::optional<std::filesystem::path> storage = std::nullopt,
             const std::filesystem::path& icon = "/nonexistent/zelmo.ico") {
    std::filesystem::path data = storage ? *storage : setup.dir / "webdata";
    GuiSession::get().on_ui([&] {
      window_ = std::make_unique<GtkWebWindow>(GuiSession::get().ui(), setup.bridge, setup.ctx,
                                               title, setup.page(), 800, 500, data, icon);
    });
  }
  ~TestWindow() {
    GuiSession::get().on_ui([&] { window_.reset(); });
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  GtkWebWindow* operator->() { return window_.get(); }
  GtkWebWindow& operator*() { return *window_; }

 private:
  std::unique_ptr<GtkWebWindow> window_;
};

}  // namespace zelmo::testing
