/*
 * Keeps the progress of file operations in records found by id, so that one thread can do the work
 * while others read snapshots. An OpScope makes a record current for its thread; code deep inside
 * an operation then reports bytes and checks for cancelling through op_add_bytes and
 * op_check_cancel without being handed the record. The registry has one lock for the map, and each
 * record guards its own counters.
 */
#include "files/op_progress.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "common/file_io.h"
#include "files/file_ops_platform.h"

namespace zelmo {

const char* const CANCELLED_MESSAGE = "中止しました";

namespace {

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::mutex& registry_lock() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::shared_ptr<OpProgress>>& registry() {
  // Never deleted, so the map outlives static destruction at exit. Callers must hold
  // registry_lock() for as long as they use the reference.
  static auto* r = new std::map<std::string, std::shared_ptr<OpProgress>>();
  return *r;
}

thread_local OpProgress* current = nullptr;

}  // namespace

OpCancelled::OpCancelled() : std::runtime_error(CANCELLED_MESSAGE) {}

OpProgress::OpProgress() : t0_(now_seconds()) { s_.running = true; }

void OpProgress::add_bytes(std::uint64_t n) {
  {
    std::lock_guard lock(lock_);
    s_.bytes_done += n;
  }
  // Called after the lock is released, because a listener may ask for snapshot(), which takes
  // lock_ itself.
  if (listener_) listener_(*this);
}

void OpProgress::item_started(const std::string& name) {
  std::lock_guard lock(lock_);
  s_.current = name;
}

void OpProgress::item_done() {
  std::lock_guard lock(lock_);
  ++s_.items_done;
}

void OpProgress::set_items_total(std::int64_t items) {
  std::lock_guard lock(lock_);
  s_.items_total = items;
}

void OpProgress::set_bytes_total(std::uint64_t bytes) {
  std::lock_guard lock(lock_);
  s_.bytes_total = bytes;
}

void OpProgress::finish() {
  std::lock_guard lock(lock_);
  s_.running = false;
}

OpSnapshot OpProgress::snapshot() const {
  const double now = now_seconds();
  std::lock_guard lock(lock_);
  OpSnapshot out = s_;
  out.cancelled = cancelled();
  out.elapsed = now - t0_;
  return out;
}

std::shared_ptr<OpProgress> op_record(const std::string& id) {
  std::lock_guard lock(registry_lock());
  // A new id yields an empty slot, which is filled at once; a known id gives back the same record,
  // whoever asks first.
  auto& slot = registry()[id];
  if (!slot) slot = std::make_shared<OpProgress>();
  return slot;
}

std::shared_ptr<OpProgress> op_find(const std::string& id) {
  std::lock_guard lock(registry_lock());
  const auto it = registry().find(id);
  return it == registry().end() ? nullptr : it->second;
}

void op_forget(const std::string& id) {
  std::lock_guard lock(registry_lock());
  // Drops only the registry's share; a scope or counting thread that still holds the record keeps
  // it alive.
  registry().erase(id);
}

void count_bytes_in_background(std::shared_ptr<OpProgress> op, std::vector<std::string> paths,
                               double limit_seconds) {
  namespace fs = std::filesystem;
  const double end = now_seconds() + limit_seconds;
  auto count = [op, paths = std::move(paths), end] {
    auto go_on = [&] { return now_seconds() < end && op->snapshot().running; };
    std::uint64_t bytes = 0;
    std::vector<fs::path> unread;
    for (const std::string& p : paths) unread.push_back(path_from_utf8(p));
    while (!unread.empty()) {
      if (!go_on()) return;
      const fs::path p = unread.back();
      unread.pop_back();
      std::error_code ec;
      // Links are not followed, so their targets add nothing and a link to a parent folder cannot
      // cause an endless walk.
      const fs::file_status st = fs::symlink_status(p, ec);
      if (ec) continue;
      if (fs::is_regular_file(st)) {
        const std::uintmax_t size = fs::file_size(p, ec);
        if (!ec) bytes += size;
      } else if (fs::is_directory(st)) {
        for (fs::path& entry : folder_entries(p, ec)) unread.push_back(std::move(entry));
      }
    }
    // A total is published only after a full walk in time; a partial sum would make progress run
    // past its end.
    if (go_on()) op->set_bytes_total(bytes);
  };
  try {
    std::thread(std::move(count)).detach();
  } catch (const std::exception&) {
    // No thread: the total stays unknown, the work itself goes on.
  }
}

// Remembers the outer record so that scopes can nest; they must end in reverse order on the thread
// that made them. Holding op_ keeps the raw pointer valid.
OpScope::OpScope(std::shared_ptr<OpProgress> op) : previous_(current), op_(std::move(op)) {
  current = op_.get();
}

OpScope::~OpScope() { current = previous_; }

OpProgress* current_op() { return current; }

void op_add_bytes(std::uint64_t n) {
  if (current) current->add_bytes(n);
}

void op_check_cancel() {
  if (current && current->cancelled()) throw OpCancelled();
}

}  // namespace zelmo
