#include "files/folder_size.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "common/paths.h"
#include "files/listing.h"

namespace zelmo {
namespace {

using Clock = std::chrono::steady_clock;

// Shared by the caller and the worker; the worker may outlive the call when a
// folder read hangs, so both hold it.
struct SizeCount {
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false;
  bool partial = false;
  std::uint64_t size = 0;
  std::int64_t files = 0;
  std::int64_t dirs = 0;
  std::int64_t cloud = 0;
  std::int64_t errors = 0;
};

void count_tree(const std::shared_ptr<SizeCount>& c, const std::string& root,
                Clock::time_point deadline) {
  std::vector<std::string> folders{root};
  while (!folders.empty()) {
    if (Clock::now() >= deadline) {
      std::lock_guard g(c->m);
      c->partial = true;
      return;
    }
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    DirRead read;
    try {
      read = read_dir_entries(folder);
    } catch (const std::exception&) {
      read.failed = true;
    }
    std::lock_guard g(c->m);
    if (read.failed) {
      ++c->errors;
      continue;
    }
    for (const DirEntry& e : read.entries) {
      if (!e.ok) {
        ++c->errors;
        continue;
      }
      if (e.is_dir) {
        ++c->dirs;
        // A junction or folder link leads elsewhere (possibly into a loop).
        if (!(e.attributes & FA_REPARSE_POINT))
          folders.push_back(join_path(folder, e.name, NATIVE_PATH_STYLE));
        continue;
      }
      ++c->files;
      c->size += e.size;
      if (e.attributes & CLOUD_MASK) ++c->cloud;
    }
  }
}

}  // namespace

json get_folder_size(const AppContext& ctx, const std::string& path) {
  const std::int64_t limit = read_ini(ctx).settings.size_timeout_sec;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(limit);
  auto count = std::make_shared<SizeCount>();
  try {
    std::thread([count, path, deadline] {
      count_tree(count, path, deadline);
      std::lock_guard g(count->m);
      count->done = true;
      count->done_cv.notify_all();
    }).detach();
  } catch (const std::exception&) {
    std::lock_guard g(count->m);
    count->errors = 1;
    count->done = true;
  }

  std::unique_lock g(count->m);
  // The worker checks the deadline only between folders; a folder that hangs
  // is given two more seconds before the answer goes out without it.
  const bool finished = count->done_cv.wait_until(g, deadline + std::chrono::seconds(2),
                                                  [&] { return count->done; });
  const double sec = std::chrono::duration<double>(Clock::now() - start).count();
  json r;
  r["size"] = count->size;
  r["files"] = count->files;
  r["dirs"] = count->dirs;
  r["cloud"] = count->cloud;
  r["errors"] = count->errors;
  r["partial"] = count->partial || !finished;
  r["sec"] = std::round(sec * 10) / 10;
  return r;
}

}  // namespace zelmo
