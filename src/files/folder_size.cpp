#include "files/folder_size.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "common/deadline.h"
#include "common/paths.h"
#include "config/settings.h"
#include "files/listing.h"

namespace zelmo {
namespace {

using Clock = std::chrono::steady_clock;

// Shared by the caller and the worker; the worker may outlive the call when a
// folder read hangs, so both hold it. The caller reads it when the worker
// finished, and also when it gave up waiting: the count so far is the answer.
struct SizeCount {
  std::mutex m;
  FolderSize total;
};

void count_tree(const std::shared_ptr<SizeCount>& c, const std::string& root,
                Clock::time_point deadline) {
  std::vector<std::string> folders{root};
  while (!folders.empty()) {
    if (Clock::now() >= deadline) {
      std::lock_guard g(c->m);
      c->total.partial = true;
      return;
    }
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    DirRead read;
    try {
      read = read_dir_entries(folder, Links::as_themselves);
    } catch (const std::exception&) {
      read.failed = true;
    }
    std::lock_guard g(c->m);
    if (read.failed) {
      ++c->total.errors;
      continue;
    }
    for (const DirEntry& e : read.entries) {
      if (!e.ok) {
        ++c->total.errors;
        continue;
      }
      if (e.is_dir) {
        ++c->total.dirs;
        // A junction or folder link leads elsewhere (possibly into a loop).
        if (!e.link && !(e.attributes & FA_REPARSE_POINT))
          folders.push_back(join_path(folder, e.name, NATIVE_PATH_STYLE));
        continue;
      }
      ++c->total.files;
      c->total.size += e.size;
      if (e.attributes & CLOUD_MASK) ++c->total.cloud;
    }
  }
}

}  // namespace

FolderSize get_folder_size(const AppContext& ctx, const std::string& path) {
  const std::int64_t limit = read_ini(ctx).settings.size_timeout_sec;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(limit);
  auto count = std::make_shared<SizeCount>();
  // The worker checks the deadline only between folders; a folder that hangs
  // is given two more seconds before the answer goes out without it.
  const WaitEnd end = wait_with_limit<bool>(
                          start_on_new_thread,
                          [count, path, deadline] {
                            count_tree(count, path, deadline);
                            return true;
                          },
                          deadline + std::chrono::seconds(2) - Clock::now())
                          .end;
  std::lock_guard g(count->m);
  FolderSize out = count->total;
  if (end == WaitEnd::not_started) out.errors = 1;
  if (end == WaitEnd::timed_out) out.partial = true;
  const double sec = std::chrono::duration<double>(Clock::now() - start).count();
  out.sec = std::round(sec * 10) / 10;
  return out;
}

}  // namespace zelmo
