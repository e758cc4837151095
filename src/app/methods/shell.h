// The context-menu methods: the whole menu of the selection (shell_items),
// the entries configured in the settings file (shell_invoke) or picked from
// the menu (shell_run), and the background checks of which files still show
// the release entry named by lock_item (lock_start / lock_poll /
// lock_cancel, with lock_available and set_lock_mode). Calls block their own
// bridge thread while the engine answers; each check job has a detached
// thread of its own, and the job table is guarded by one lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "shell/shell_menu.h"
#include "web/bridge.h"

namespace zelmo {

// How long each call waits for the engine, in seconds.
struct ShellWaits {
  double list = 60;
  double run = 600;
  double check = 60;
};

// One check job; its fields are guarded by ShellMethods' lock.
struct LockJob {
  std::vector<std::pair<std::string, std::string>> results;
  bool done = false;
  bool cancel = false;
  std::string error;
};

class ShellMethods : public std::enable_shared_from_this<ShellMethods> {
 public:
  // Check jobs keep the engine alive through this object while they run.
  ShellMethods(AppContext ctx, std::shared_ptr<ShellMenuEngine> engine, ShellWaits waits = {});

  json shell_items(const std::vector<std::string>& paths);
  json shell_invoke(long long index, const std::vector<std::string>& paths);
  json shell_run(const std::vector<std::string>& paths, const std::string& item,
                 const std::string& label);
  bool lock_available();
  std::string set_lock_mode(const std::string& mode);
  std::string lock_start(const json& job_id, const std::vector<std::string>& paths, bool exclusive);
  json lock_poll(const json& job_id, long long since);
  // `job_id` null: every job.
  bool lock_cancel(const json& job_id);

 private:
  json _run_shell(const std::vector<std::string>& paths, const std::string& item,
                  const std::string& name, bool from_ini);
  void run_job(std::shared_ptr<LockJob> job, std::vector<std::string> paths, std::string want);
  void cancel_all_locked();

  AppContext ctx_;
  std::shared_ptr<ShellMenuEngine> engine_;
  ShellWaits waits_;
  std::mutex _lock;
  std::map<std::string, std::shared_ptr<LockJob>> _jobs;
  std::optional<bool> _lock_avail;
};

// The display name shell_run uses when the page gives none: the last level of
// the entry path without "&", trimmed ("A > 解除(&U)" -> "解除(U)").
std::string shell_label(const std::string& item);

void register_shell_methods(Bridge& bridge, std::shared_ptr<ShellMethods> methods);

}  // namespace zelmo
