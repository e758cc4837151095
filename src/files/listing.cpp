/*
 * Lists one folder under a time limit, so that a stalled file system cannot hold the caller.
 * list_dir expands and normalizes the path, turns the call away while an earlier read of the same
 * key still hangs, and otherwise waits for a detached worker that does the reading. A read that
 * outlives the limit is entered in PendingReads with a flag it shares with its worker. The worker
 * clears that flag when it returns, and the next call for the folder then drops the entry and
 * reads again.
 */
#include "files/listing.h"

#include <chrono>
#include <exception>
#include <thread>

#include "common/deadline.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/settings.h"

namespace zelmo {
namespace {

using Clock = std::chrono::steady_clock;

// The read itself, failures included: a worker must never throw. Links are
// followed here, in the worker, so a link into a stalled place is held to
// the same time limit as the folder.
DirRead read_or_failure(const std::string& path) {
  try {
    return read_dir_entries(path, Links::follow);
  } catch (const std::exception& e) {
    DirRead result;
    result.failed = true;
    result.error = failure_text(ReadFailure::other, e.what());
    return result;
  }
}

}  // namespace

std::string failure_text(ReadFailure kind, const std::string& system_text) {
  // The starting text is the one for `other`, which is why that case sets nothing.
  const char* name = "読めません";
  switch (kind) {
    case ReadFailure::not_found:
      name = "見つかりません";
      break;
    case ReadFailure::denied:
      name = "アクセスが拒否されました";
      break;
    case ReadFailure::not_folder:
      name = "フォルダではありません";
      break;
    case ReadFailure::other:
      break;
  }
  return std::string(name) + ": " + system_text;
}

// Parent and key are both derived from the normal form, so two spellings that normalize alike
// share one pending entry.
FolderName folder_name(std::string_view expanded, PathStyle style) {
  FolderName f;
  f.path = normal_form(expanded, style);
  f.parent = is_root(f.path, style) ? std::string() : parent_of(f.path, style);
  f.key = compare_key(f.path, style);
  return f;
}

bool is_hidden_entry(const DirEntry& e, PathStyle style) {
  if (e.attributes & (FA_HIDDEN | FA_SYSTEM)) return true;
  // On POSIX ".git" is hidden by its name; in Windows style the same name is shown unless an
  // attribute hides it.
  return style == PathStyle::posix && !e.name.empty() && e.name[0] == '.';
}

std::vector<DirEntry> shown_entries(const std::vector<DirEntry>& entries, PathStyle style,
                                    bool show_hidden) {
  std::vector<DirEntry> out;
  for (const DirEntry& e : entries)
    if (show_hidden || !is_hidden_entry(e, style)) out.push_back(e);
  return out;
}

// Look-up and removal happen under one lock, so an entry added by another thread in between cannot
// be erased by mistake. A null flag counts as finished.
bool PendingReads::running(const std::string& key) {
  std::lock_guard guard(lock_);
  auto it = reads_.find(key);
  if (it == reads_.end()) return false;
  if (it->second && it->second->load()) return true;
  reads_.erase(it);
  return false;
}

void PendingReads::add(const std::string& key, std::shared_ptr<std::atomic<bool>> still_running) {
  std::lock_guard guard(lock_);
  // A newer read of the same key replaces the older flag.
  reads_[key] = std::move(still_running);
}

DirListing list_dir(const AppContext& ctx, PendingReads& pending, const std::string& path,
                    std::optional<bool> show_hidden) {
  const Settings settings = read_ini(ctx).settings;
  const std::string expanded = expand(ctx, path);
  DirListing out;
  // Tested after the expansion, so a path that only expands to blanks is refused too.
  if (trim(expanded).empty()) {
    out.status = Status::failure(Status::Kind::invalid, "フォルダを指定してください");
    return out;
  }
  const FolderName folder = folder_name(expanded, NATIVE_PATH_STYLE);
  out.path = folder.path;
  const std::int64_t limit = settings.timeout_sec;

  // Checked before a worker is started; otherwise each retry on a stalled folder would leave one
  // more blocked thread behind.
  if (pending.running(folder.key)) {
    out.status = Status::failure(
        Status::Kind::busy, "前回の読み込みがまだ返ってきていません（OneDrive／ネットワーク待ち）");
    return out;
  }

  // Cleared by the worker however late it returns, so that the folder can be
  // read again once it answers.
  auto running = std::make_shared<std::atomic<bool>>(true);
  std::string start_error;
  const Starter start = [&start_error](std::function<void()> task) {
    try {
      // Detached, because joining would mean waiting for the stalled read itself. The constructor
      // throws when the system cannot provide a thread, which is reported as a failure to start.
      std::thread(std::move(task)).detach();
      return true;
    } catch (const std::exception& e) {
      start_error = e.what();
      return false;
    }
  };
  const auto started_at = Clock::now();
  // The task holds its own copy of the path and a share of the flag, since it may still be running
  // after list_dir has returned and its locals are gone.
  Waited<DirRead> read = wait_with_limit<DirRead>(
      start,
      [running, norm = folder.path] {
        DirRead result = read_or_failure(norm);
        running->store(false);
        return result;
      },
      std::chrono::seconds(limit));

  if (read.end == WaitEnd::not_started) {
    out.status =
        Status::failure(Status::Kind::failed, failure_text(ReadFailure::other, start_error));
    return out;
  }
  if (read.end == WaitEnd::timed_out) {
    // If the worker finishes just before this line, the flag is already false and the next call to
    // running() removes the entry.
    pending.add(folder.key, running);
    ctx.log("[timeout] " + folder.path + "（" + std::to_string(limit) + "秒）");
    out.status = Status::failure(Status::Kind::timed_out,
                                 std::to_string(limit) +
                                     "秒待っても応答がありません。OneDrive "
                                     "が止まっている／ネットワークが切れている可能性があります。");
    return out;
  }
  if (read.value->failed) {
    out.status = Status::failure(Status::Kind::failed, read.value->error);
    return out;
  }
  out.parent = folder.parent;
  out.entries = shown_entries(read.value->entries, NATIVE_PATH_STYLE,
                              show_hidden.value_or(settings.show_hidden));
  // The clock was started before the worker, so the figure includes the thread's start and the
  // filtering.
  out.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_at).count();
  return out;
}

}  // namespace zelmo
