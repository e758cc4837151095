// The installer window's bridge object and reporting object. The page reaches
// exactly six methods (get_config, pick_dir, do_install, do_uninstall,
// launch, close); the operations report into the page through the reporting
// object, which calls the page's uiLog, uiProgress and uiStatus. Bridge calls
// run on threads of their own, so the page stays live during an install; the
// page starts one operation at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/json.h"
#include "web/bridge.h"
#include "web/web_window.h"

namespace zelmo::setup {

// The reporting object handed to the operations. Before the window exists,
// and when a call into the page fails, nothing happens.
class InstallerUi {
 public:
  void attach(WebWindow* window);
  // kind: null, "warn" or "ok".
  void log(const std::string& text, const json& kind = nullptr);
  // A number, clamped to 0..100; anything else changes nothing.
  void progress(const json& percent);
  void status(const std::string& text);

 private:
  void call(const char* name, json args);
  std::mutex mu_;
  WebWindow* window_ = nullptr;
};

using InstallOperation =
    std::function<json(const std::string& target, const json& opts, InstallerUi& ui)>;
using UninstallOperation = std::function<json(const std::string& target, InstallerUi& ui)>;

// What the bridge needs of the window beyond WebWindow: the folder dialog,
// starting a program and closing.
struct InstallerWindowHost {
  // The folder picked starting in `initial`, or nothing.
  std::function<std::optional<std::string>(const std::string& initial)> pick_folder;
  // Starts `exe` with no arguments in `cwd`; "" or the failure's text.
  std::function<std::string(const std::string& exe, const std::string& cwd)> start;
  // Closes the window (the window's run then ends).
  std::function<void()> close;
};

class InstallerApi {
 public:
  InstallerApi(json config, InstallOperation on_install, UninstallOperation on_uninstall,
               InstallerUi& ui, InstallerWindowHost host);

  void register_methods(Bridge& bridge);

  json get_config() const;
  json pick_dir(const std::string& current) const;
  json do_install(const std::string& target, const json& opts);
  json do_uninstall(const std::string& target);
  json launch(const std::string& exe);
  void close();

  // Waits until no install or uninstall runs: a window closed in the middle
  // of one must not end the program before its files are in place.
  void wait_idle();

 private:
  json run(const std::function<json(const std::string&)>& op, const std::string& target);

  json config_;
  InstallOperation on_install_;
  UninstallOperation on_uninstall_;
  InstallerUi& ui_;
  InstallerWindowHost host_;
  std::mutex busy_mu_;
  std::condition_variable idle_;
  int busy_ = 0;
};

}  // namespace zelmo::setup
