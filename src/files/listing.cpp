#include "files/listing.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>

#include "config/expand.h"
#include "config/settings.h"
#include "common/text.h"

namespace zelmo {
namespace {

using Clock = std::chrono::steady_clock;

// The worker's result, shared with the caller; whichever of them is last
// frees it, so a worker that outlives its caller writes into live memory.
struct ReadJob {
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false;
  DirRead result;
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(true);
};

bool wanted(const json& show_hidden, bool setting) {
  if (show_hidden.is_boolean()) return show_hidden.get<bool>();
  if (show_hidden.is_number()) return show_hidden.get<double>() != 0;
  return setting;
}

json with_path(const std::string& path) { return json{{"path", path}}; }

}  // namespace

std::string failure_text(ReadFailure kind, const std::string& system_text) {
  const char* name = "読めません";
  switch (kind) {
    case ReadFailure::not_found: name = "見つかりません"; break;
    case ReadFailure::denied: name = "アクセスが拒否されました"; break;
    case ReadFailure::not_folder: name = "フォルダではありません"; break;
    case ReadFailure::other: break;
  }
  return std::string(name) + ": " + system_text;
}

FolderName folder_name(std::string_view expanded, PathStyle style) {
  FolderName f;
  f.path = normal_form(expanded, style);
  f.parent = is_root(f.path, style) ? std::string() : parent_of(f.path, style);
  f.key = compare_key(f.path, style);
  return f;
}

bool is_hidden_entry(const DirEntry& e, PathStyle style) {
  if (e.attributes & (FA_HIDDEN | FA_SYSTEM)) return true;
  return style == PathStyle::posix && !e.name.empty() && e.name[0] == '.';
}

json item_record(const DirEntry& e) {
  const bool pinned = (e.attributes & FA_PINNED) != 0;
  json r;
  r["name"] = e.name;
  r["dir"] = e.is_dir;
  r["size"] = (e.ok && !e.is_dir) ? json(e.size) : json(nullptr);
  r["mtime"] = e.ok ? json(e.mtime) : json(nullptr);
  // A pinned file is kept on the disk even when the cloud bits say otherwise.
  r["cloud"] = (e.attributes & CLOUD_MASK) != 0 && !pinned;
  r["pinned"] = pinned;
  r["hidden"] = (e.attributes & FA_HIDDEN) != 0;
  return r;
}

json item_records(const std::vector<DirEntry>& entries, PathStyle style, bool show_hidden) {
  json items = json::array();
  for (const DirEntry& e : entries) {
    if (!show_hidden && is_hidden_entry(e, style)) continue;
    items.push_back(item_record(e));
  }
  return items;
}

bool PendingReads::running(const std::string& key) {
  auto it = reads_.find(key);
  if (it == reads_.end()) return false;
  if (it->second && it->second->load()) return true;
  reads_.erase(it);
  return false;
}

void PendingReads::add(const std::string& key, std::shared_ptr<std::atomic<bool>> still_running) {
  reads_[key] = std::move(still_running);
}

json list_dir(const AppContext& ctx, std::mutex& lock, PendingReads& pending,
              const std::string& path, const json& show_hidden) {
  const Settings settings = read_ini(ctx).settings;
  const std::string expanded = expand(ctx, path);
  if (trim(expanded).empty()) return json{{"error", "フォルダを指定してください"}};
  const FolderName folder = folder_name(expanded, NATIVE_PATH_STYLE);
  const std::string& norm = folder.path;
  const std::string& key = folder.key;
  const std::int64_t limit = settings.timeout_sec;

  {
    std::lock_guard guard(lock);
    if (pending.running(key)) {
      json r = with_path(norm);
      r["timeout"] = true;
      r["still"] = true;
      r["error"] = "前回の読み込みがまだ返ってきていません（OneDrive／ネットワーク待ち）";
      return r;
    }
  }

  auto job = std::make_shared<ReadJob>();
  const auto start = Clock::now();
  try {
    std::thread([job, norm] {
      DirRead result;
      try {
        result = read_dir_entries(norm);
      } catch (const std::exception& e) {
        result.failed = true;
        result.error = failure_text(ReadFailure::other, e.what());
      }
      std::lock_guard g(job->m);
      job->result = std::move(result);
      job->done = true;
      job->running->store(false);
      job->done_cv.notify_all();
    }).detach();
  } catch (const std::exception& e) {
    json r = with_path(norm);
    r["error"] = failure_text(ReadFailure::other, e.what());
    return r;
  }

  DirRead result;
  {
    std::unique_lock g(job->m);
    if (!job->done_cv.wait_for(g, std::chrono::seconds(limit), [&] { return job->done; })) {
      g.unlock();
      {
        std::lock_guard guard(lock);
        pending.add(key, job->running);
      }
      ctx.log("[timeout] " + norm + "（" + std::to_string(limit) + "秒）");
      json r = with_path(norm);
      r["timeout"] = true;
      r["error"] = std::to_string(limit) +
                   "秒待っても応答がありません。OneDrive が止まっている／ネットワークが切れている可能性があります。";
      return r;
    }
    result = std::move(job->result);
  }

  json r = with_path(norm);
  if (result.failed) {
    r["error"] = result.error;
    return r;
  }
  const bool show = wanted(show_hidden, settings.show_hidden);
  r["parent"] = folder.parent;
  r["items"] = item_records(result.entries, NATIVE_PATH_STYLE, show);
  r["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return r;
}

}  // namespace zelmo
