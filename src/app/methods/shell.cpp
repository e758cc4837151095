/*
 * Runs right-click menu commands on chosen files and checks the lock item's state file by file in
 * the background. Menu work goes to the shared engine with a wait limit per kind of call, and its
 * answers become records for the page. lock_start leaves a detached thread filling a LockJob,
 * which lock_poll reads in slices and lock_cancel drops. _lock guards the job table, the jobs'
 * contents and the cached availability; it is not held while the engine works, so polls and
 * cancels get through during a slow check.
 */
#include "app/methods/shell.h"

#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "app/menu_top.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/ini_writers.h"
#include "config/known_folder.h"
#include "config/settings.h"
#include "web/bind.h"

namespace zelmo {
namespace {

constexpr const char* CHOOSE_FIRST = "ファイルかフォルダを選んでください";

json command_answer(bool ok, std::string msg) { return json{{"ok", ok}, {"msg", std::move(msg)}}; }

json listing_failure(std::string msg) {
  return json{{"ok", false}, {"msg", std::move(msg)}, {"items", json::array()}};
}

std::string first_word(const std::string& answer) { return answer.substr(0, answer.find(' ')); }

// The job table's key: the page may name jobs by text or by number.
std::string job_key(const json& job_id) {
  // The prefix keeps text and numbers apart: "1" becomes s:"1" without the quotes, and the number
  // 1 becomes j:1.
  return job_id.is_string() ? "s:" + job_id.get<std::string>() : "j:" + job_id.dump();
}

// Where the availability check looks: the profile's Desktop, Documents and
// Downloads; without USERPROFILE (Linux), the desktop's own user folders.
std::vector<std::string> profile_folders(const AppContext& ctx) {
  const std::optional<std::string> profile = env_value("USERPROFILE");
  std::vector<std::string> out;
  for (const char* name : {"Desktop", "Documents", "Downloads"}) {
    std::string folder;
    if (profile && !profile->empty()) {
      folder = path_to_utf8(path_from_utf8(*profile) / name);
    } else {
      folder = known_folder(ctx, name);
      if (folder.empty() && !profile_folder().empty())
        folder = path_to_utf8(path_from_utf8(profile_folder()) / name);
    }
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(path_from_utf8(folder), ec))
      out.push_back(folder);
  }
  return out;
}

}  // namespace

// Takes the last part of a menu path and drops the & marks: "InfoCage FileShell(&I) > 解除" gives
// 解除, and "Open(&O)", which has no >, gives Open(O).
std::string shell_label(const std::string& item) {
  const size_t gt = item.rfind('>');
  return trim(replace_all(gt == std::string::npos ? item : item.substr(gt + 1), "&", ""));
}

ShellMethods::ShellMethods(AppContext ctx, std::shared_ptr<ShellMenuEngine> engine,
                           ShellWaits waits)
    : ctx_(std::move(ctx)), engine_(std::move(engine)), waits_(waits) {}

// Common end of shell_invoke and shell_run. The start of the engine's answer picks the message for
// the page; from_ini changes just the advice given when the item is not found.
json ShellMethods::_run_shell(const std::vector<std::string>& paths, const std::string& item,
                              const std::string& name, bool from_ini) {
  if (paths.empty()) return command_answer(false, CHOOSE_FIRST);
  std::string answer;
  try {
    answer = engine_->invoke(paths, item, waits_.run);
  } catch (const ShellMenuTimeout&) {
    return command_answer(false, "10分たっても終わりませんでした");
  } catch (const std::exception& e) {
    // Made into an ERROR answer so that it is logged and returned like one from the engine.
    answer = std::string("ERROR ") + e.what();
  }
  // Empty is treated as a timeout; neither case reaches the log line below.
  if (answer.empty()) return command_answer(false, "10分たっても終わりませんでした");
  const std::string n = std::to_string(paths.size());
  ctx_.log("[shell] " + name + " " + n + "件: " + answer);
  if (starts_with(answer, "OK"))
    return command_answer(true, name + "：実行しました（" + n + " 件）");
  if (starts_with(answer, "DISABLED")) {
    json out = command_answer(false, name + "：今は押せない項目です（灰色。対象外のファイルです）");
    out["disabled"] = true;
    return out;
  }
  if (starts_with(answer, "NOTFOUND")) {
    // For InfoCage items a missing entry is taken to mean that the file needs no unlocking, so it
    // is marked disabled like a greyed one.
    if (ascii_lower(item).find("infocage") != std::string::npos) {
      json out = command_answer(
          false,
          name +
              "：解除の必要がないファイルです（右クリックに InfoCage の「解除」が出ていません）");
      out["disabled"] = true;
      return out;
    }
    return command_answer(false,
                          "右クリックメニューに「" + item + "」が見つかりません。" +
                              (from_ini ? "右クリック項目の確認.bat で正しい名前を確かめて、ini の "
                                          "[shellmenu] を直してください"
                                        : "選んだものの種類によっては、この項目が出ません"));
  }
  return command_answer(false, answer);
}

json ShellMethods::shell_items(const std::vector<std::string>& paths) {
  if (paths.empty()) return listing_failure(CHOOSE_FIRST);
  std::vector<MenuEntry> entries;
  try {
    entries = engine_->items(paths, waits_.list);
  } catch (const ShellMenuTimeout&) {
    return listing_failure("右クリックメニューを60秒で組み立てられませんでした");
  } catch (const std::exception& e) {
    return listing_failure(std::string("右クリックメニューを読めませんでした: ") + e.what());
  }
  if (entries.empty())
    return listing_failure("右クリックメニューを読めませんでした（項目がありません）");
  json items = json::array();
  // kind is a single character; making it a string keeps JSON from writing it as a number.
  for (const MenuEntry& e : entries)
    items.push_back({{"kind", std::string(1, e.kind)}, {"path", e.path}});
  return json{{"ok", true}, {"items", std::move(items)}};
}

json ShellMethods::shell_invoke(long long index, const std::vector<std::string>& paths) {
  // The index refers to the list the page loaded earlier, while this one is fresh. With two
  // entries, -1 and 2 are refused and the page is told to reload.
  const std::vector<ShellMenuEntry> entries = read_ini(ctx_).settings.shellmenu;
  if (index < 0 || index >= static_cast<long long>(entries.size()))
    return command_answer(false, "設定が変わっています。［設定を読み直す］を押してください");
  const ShellMenuEntry& entry = entries[static_cast<size_t>(index)];
  return _run_shell(paths, entry.item, entry.name, true);
}

json ShellMethods::shell_run(const std::vector<std::string>& paths, const std::string& item,
                             const std::string& label) {
  return _run_shell(paths, item, label.empty() ? shell_label(item) : label, false);
}

// Tells whether the lock controls should show. The settings show and hide win over the cached
// answer; otherwise the user's folders are probed until one offers the item, and the result is
// kept for later calls.
bool ShellMethods::lock_available() {
  const Settings settings = read_ini(ctx_).settings;
  if (settings.lock_ui == "show") return true;
  if (settings.lock_ui == "hide") return false;
  {
    std::lock_guard lock(_lock);
    if (_lock_avail) return *_lock_avail;
  }
  const std::string top = _menu_top(settings.lock_item);
  bool found = false;
  bool any_read = false;
  std::string notes;
  for (const std::string& folder : profile_folders(ctx_)) {
    const json listing = shell_items({folder});
    const bool read = listing["ok"].get<bool>();
    if (!notes.empty()) notes += " / ";
    notes += path_to_utf8(path_from_utf8(folder).filename()) + ":" + (read ? "読めた" : "読めない");
    if (!read) continue;
    any_read = true;
    for (const json& item : listing["items"])
      if (_menu_top(item["path"].get<std::string>()) == top) found = true;
    if (found) break;
  }
  // With no menu read there is no evidence, so the answer is yes; it is no just when at least one
  // menu was read and none had the item.
  const bool available = found || !any_read;
  const std::string result = found      ? "あります"
                             : any_read ? "ありません"
                                        : "見つかりません（メニューを読めないので出しておきます）";
  ctx_.log("[lock_ui] 右クリックに「" +
           trim(settings.lock_item.substr(0, settings.lock_item.find('>'))) + "」が" + result +
           "\u3000調べた先 " + notes);
  std::lock_guard lock(_lock);
  // Two first calls may probe at once; the one that stores first wins and both return its answer.
  if (!_lock_avail) _lock_avail = available;
  return *_lock_avail;
}

std::string ShellMethods::set_lock_mode(const std::string& mode) {
  if (mode != "auto" && mode != "manual" && mode != "off") return "モードが不正です";
  return write_ini_value(ctx_, "behavior", "lock_mode", mode);
}

// Call with _lock held. The flag must be set as well as the table cleared, because a worker keeps
// its own pointer to its job and watches just that.
void ShellMethods::cancel_all_locked() {
  for (auto& [id, job] : _jobs) job->cancel = true;
  _jobs.clear();
}

// Starts a background check and returns without waiting for it. An exclusive start cancels the
// jobs in the table first, even if no new one follows because the limit is 0 or no paths came.
std::string ShellMethods::lock_start(const json& job_id, const std::vector<std::string>& paths,
                                     bool exclusive) {
  if (exclusive) {
    std::lock_guard lock(_lock);
    cancel_all_locked();
  }
  const Settings settings = read_ini(ctx_).settings;
  if (settings.lock_max <= 0) return "";
  // Keeps the first lock_max paths: 5 paths with a limit of 3 leave three. Negative limits were
  // ruled out above; the unsigned cast would turn them into huge ones.
  std::vector<std::string> taken(
      paths.begin(),
      paths.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(
                          paths.size(), static_cast<std::uint64_t>(settings.lock_max))));
  if (taken.empty()) return "";
  auto job = std::make_shared<LockJob>();
  {
    std::lock_guard lock(_lock);
    // Entered before the thread starts, so a poll right after this call finds the job.
    _jobs[job_key(job_id)] = job;
  }
  // self keeps this object alive for the detached thread, which requires that a shared_ptr owns
  // it.
  std::thread([self = shared_from_this(), job, taken = std::move(taken),
               want = settings.lock_item]() mutable {
    self->run_job(std::move(job), std::move(taken), std::move(want));
  }).detach();
  return "";
}

void ShellMethods::run_job(std::shared_ptr<LockJob> job, std::vector<std::string> paths,
                           std::string want) {
  for (const std::string& path : paths) {
    {
      std::lock_guard lock(_lock);
      // Looked at between paths: a check already under way finishes, and its result still goes
      // into the dropped job.
      if (job->cancel) break;
    }
    std::string answer;
    try {
      answer = engine_->state(path, want, waits_.check);
    } catch (const std::exception& e) {
      std::lock_guard lock(_lock);
      // An exception ends the job with its text in error, while an ERROR answer below is recorded
      // and the loop goes on.
      job->error = failure_text(e);
      break;
    }
    if (answer.empty()) answer = "ERROR";
    std::lock_guard lock(_lock);
    if (starts_with(answer, "ERROR")) job->error = answer;
    job->results.emplace_back(path, first_word(answer));
  }
  std::lock_guard lock(_lock);
  // Also reached after a cancel or a caught failure, so a poller learns that nothing more will
  // come.
  job->done = true;
}

// Hands out the results from position since onwards. With 5 stored and since 2 it returns three
// rows and next 5, the value to send as since the following time.
json ShellMethods::lock_poll(const json& job_id, long long since) {
  std::lock_guard lock(_lock);
  const auto it = _jobs.find(job_key(job_id));
  // An unknown id answers done so that polling can end; gone tells it from a normal finish.
  if (it == _jobs.end()) return json{{"done", true}, {"results", json::array()}, {"gone", true}};
  // A pointer of its own, because the job may leave the table below and its error is still read
  // afterwards.
  const std::shared_ptr<LockJob> job = it->second;
  const size_t from =
      since <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(since), job->results.size());
  json results = json::array();
  for (size_t i = from; i < job->results.size(); ++i)
    results.push_back(json::array({job->results[i].first, job->results[i].second}));
  const bool done = job->done;
  // The finishing answer carries the remaining results and forgets the job, so a further poll gets
  // gone.
  if (done) _jobs.erase(it);
  return json{{"done", done},
              {"results", results},
              {"next", std::max<long long>(since, 0) + static_cast<long long>(results.size())},
              {"error", job->error}};
}

bool ShellMethods::lock_cancel(const json& job_id) {
  std::lock_guard lock(_lock);
  // null cancels all jobs in the table; an unknown id still answers true, since a finished job may
  // already have been polled away.
  if (job_id.is_null()) {
    cancel_all_locked();
    return true;
  }
  const auto it = _jobs.find(job_key(job_id));
  if (it != _jobs.end()) {
    it->second->cancel = true;
    _jobs.erase(it);
  }
  return true;
}

// The lambdas share ownership of m, so it lasts as long as they do. Left-out arguments become an
// empty label, an exclusive start and since 0.
void register_shell_methods(Bridge& bridge, std::shared_ptr<ShellMethods> m) {
  bridge.add("shell_items", bind_method([m](const std::vector<std::string>& paths) {
               return m->shell_items(paths);
             }));
  bridge.add("shell_invoke",
             bind_method([m](long long index, const std::vector<std::string>& paths) {
               return m->shell_invoke(index, paths);
             }));
  bridge.add("shell_run",
             bind_method([m](const std::vector<std::string>& paths, const std::string& item,
                             const std::string& label) { return m->shell_run(paths, item, label); },
                         std::string()));
  bridge.add("lock_available", bind_method([m] { return m->lock_available(); }));
  bridge.add("set_lock_mode",
             bind_method([m](const std::string& mode) { return m->set_lock_mode(mode); }));
  bridge.add("lock_start",
             bind_method([m](const json& job_id, const std::vector<std::string>& paths,
                             bool exclusive) { return m->lock_start(job_id, paths, exclusive); },
                         true));
  bridge.add("lock_poll", bind_method([m](const json& job_id,
                                          long long since) { return m->lock_poll(job_id, since); },
                                      0LL));
  bridge.add("lock_cancel",
             bind_method([m](const json& job_id) { return m->lock_cancel(job_id); }));
}

}  // namespace zelmo
