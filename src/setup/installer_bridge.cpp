/*
 * Answers the installer page's calls and carries the operations' reports back to it.
 * register_methods() binds the page's method names to InstallerApi; install and uninstall both
 * pass through run(), which prepares the target, counts the operation as busy and turns its answer
 * or exception into a record. InstallerUi guards the window pointer with a mutex, since reports
 * come from other threads than the one that attaches the window. wait_idle() blocks until the busy
 * count is 0, and the InstallerApi and InstallerUi must live at least that long.
 */
#include "setup/installer_bridge.h"

#include <cmath>
#include <filesystem>
#include <iostream>

#include "common/file_io.h"
#include "installer/installer_settings.h"

namespace zelmo::setup {

namespace fs = std::filesystem;

// call() keeps the same lock while it uses the window, so once attach(nullptr) returns, no report
// is still using the old one.
void InstallerUi::attach(WebWindow* window) {
  std::lock_guard lock(mu_);
  window_ = window;
}

void InstallerUi::call(const char* name, json args) {
  // Held through the page call, which keeps reports whole and in order. The mutex is not
  // recursive, so call_page() must not report through this object again on the same thread.
  std::lock_guard lock(mu_);
  if (!window_) return;
  try {
    (void)window_->call_page(name, args);
  } catch (const std::exception&) {
    // A page that cannot be reached misses a line; the operation goes on.
  }
}

void InstallerUi::log(const std::string& text, const json& kind) {
  call("uiLog", json::array({text, kind.is_string() ? kind : json(nullptr)}));
}

void InstallerUi::progress(const json& percent) {
  if (!percent.is_number()) return;
  const double v = percent.get<double>();
  // NaN passes neither comparison below and would reach the cast, which is undefined for it.
  // Clamping before the cast does the same for values too large for an int; 42.9 becomes 42.
  if (std::isnan(v)) return;
  const int n = v >= 100 ? 100 : v <= 0 ? 0 : static_cast<int>(v);
  call("uiProgress", json::array({n}));
}

void InstallerUi::status(const std::string& text) { call("uiStatus", json::array({text})); }

InstallerApi::InstallerApi(json config, InstallOperation on_install,
                           UninstallOperation on_uninstall, InstallerUi& ui,
                           InstallerWindowHost host)
    : config_(std::move(config)),
      on_install_(std::move(on_install)),
      on_uninstall_(std::move(on_uninstall)),
      ui_(ui),
      host_(std::move(host)) {}

json InstallerApi::get_config() const {
  // Works on a copy, so the defaults filled in for the page never enter config_.
  json c = config_.is_object() ? config_ : json::object();
  if (!c.contains("options") || !c["options"].is_array()) c["options"] = json::array();
  if (!c.contains("state") || !c["state"].is_string()) c["state"] = "";
  if (!c.contains("lead") || !c["lead"].is_string()) c["lead"] = "";
  // Offered only when the configuration says true and an operation was really given.
  c["uninstall"] = c.value("uninstall", false) == true && static_cast<bool>(on_uninstall_);
  return c;
}

json InstallerApi::pick_dir(const std::string& current) const {
  std::string initial;
  const fs::path cur = path_from_utf8(current);
  std::error_code ec;
  // Starts in the typed folder if it exists, otherwise one level up: a typed "/apps/new" that is
  // not there yet opens "/apps". The parent itself is not checked.
  if (!current.empty() && fs::is_directory(cur, ec))
    initial = current;
  else
    initial = path_to_utf8(cur.parent_path());
  std::optional<std::string> picked;
  try {
    if (host_.pick_folder) picked = host_.pick_folder(initial);
  } catch (const std::exception&) {
    // A dialog that fails is answered like one that was cancelled.
    picked.reset();
  }
  if (!picked || picked->empty()) return {{"ok", false}};
  const std::string app = config_.value("app", std::string());
  return {{"ok", true}, {"dir", path_to_utf8(path_from_utf8(*picked) / path_from_utf8(app))}};
}

json InstallerApi::run(const std::function<json(const std::string&)>& op,
                       const std::string& typed) {
  const std::string target = installer::prepare_window_target(typed);
  if (target.empty()) return {{"ok", false}, {"message", "入れる場所を指定してください"}};
  {
    std::lock_guard lock(busy_mu_);
    ++busy_;
  }
  // Counts down on every way out of run(), exceptions included; a missed count would leave
  // wait_idle() blocked for good. Notifying under the lock keeps a waiter from going on before the
  // call is done.
  struct Done {
    InstallerApi* api;
    ~Done() {
      std::lock_guard lock(api->busy_mu_);
      if (--api->busy_ == 0) api->idle_.notify_all();
    }
  } done{this};
  json answer;
  try {
    answer = op(target);
  } catch (const std::exception& e) {
    std::cerr << "失敗しました: " << e.what() << std::endl;
    return {{"ok", false}, {"message", std::string("失敗しました: ") + e.what()}};
  }
  // Other answers are reduced to a truth value: true, 1, "x" and [0] give ok, while null, 0, ""
  // and [] do not.
  if (answer.is_object()) return answer;
  bool truth = false;
  if (answer.is_boolean())
    truth = answer.get<bool>();
  else if (answer.is_number())
    truth = answer.get<double>() != 0;
  else if (answer.is_string())
    truth = !answer.get<std::string>().empty();
  else if (answer.is_array())
    truth = !answer.empty();
  return {{"ok", truth}, {"message", ""}};
}

json InstallerApi::do_install(const std::string& target, const json& opts) {
  const json copy = opts.is_object() ? opts : json::object();
  return run([&](const std::string& t) { return on_install_(t, copy, ui_); }, target);
}

json InstallerApi::do_uninstall(const std::string& target) {
  if (!on_uninstall_) return {{"ok", false}, {"message", "このインストーラに削除はありません"}};
  return run([&](const std::string& t) { return on_uninstall_(t, ui_); }, target);
}

json InstallerApi::launch(const std::string& exe) {
  const fs::path p = path_from_utf8(exe);
  std::error_code ec;
  // Never the installer's own working folder when the program's exists: a
  // program started in the unpack folder would keep it from being removed.
  const std::string cwd =
      fs::is_directory(p.parent_path(), ec) ? path_to_utf8(p.parent_path()) : std::string();
  const std::string why = host_.start ? host_.start(exe, cwd) : "起動の手段がありません";
  if (!why.empty()) return {{"ok", false}, {"message", "起動できませんでした: " + why}};
  // Reached only after a successful start. On failure the window stays open so that the page can
  // show the reason.
  close();
  return {{"ok", true}};
}

void InstallerApi::wait_idle() {
  std::unique_lock lock(busy_mu_);
  idle_.wait(lock, [this] { return busy_ == 0; });
}

void InstallerApi::close() {
  if (host_.close) host_.close();
}

// The handlers hold `this`, so the bridge must not call them after this object is gone.
void InstallerApi::register_methods(Bridge& bridge) {
  bridge.add("get_config", [this](const json&) { return get_config(); });
  bridge.add("pick_dir", [this](const json& a) { return pick_dir(arg_string(a, 0)); });
  bridge.add("do_install",
             [this](const json& a) { return do_install(arg_string(a, 0), arg_json(a, 1)); });
  bridge.add("do_uninstall", [this](const json& a) { return do_uninstall(arg_string(a, 0)); });
  bridge.add("launch", [this](const json& a) { return launch(arg_string(a, 0)); });
  bridge.add("close", [this](const json&) {
    close();
    return json(nullptr);
  });
}

}  // namespace zelmo::setup
