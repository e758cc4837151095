// The progress and the cancel flag of the long file operations (paste, move,
// delete), so the page can show how far one is and stop it. Each operation
// runs on its own bridge thread under an id the page chose, and registers its
// record for that id; op_progress and op_cancel reach the record by id from
// other bridge threads. The page names the id because only it knows which of
// several operations running at once (two tabs pasting) its dialog belongs to.
// The copy code deep below reaches the record through OpScope, a per-thread
// "current operation", because the work never leaves its bridge thread; on a
// thread without an operation every report is a no-op and nothing is
// cancelled. The record's counters are guarded by one lock and read whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmo {

// The failure that unwinds an operation the user stopped. The copy code treats
// it as any failure: a partial copy goes, the source stays.
class OpCancelled : public std::runtime_error {
 public:
  OpCancelled();
};

// The word used for what a cancel left undone.
extern const char* const CANCELLED_MESSAGE;

// A copy of one operation's counters. Items are the items the user chose (a
// folder is one), known from the start; the bytes in all are unknown (nullopt)
// until counting them has finished, and stay unknown when the count could not
// finish within its time limit (a slow or hanging share).
struct OpSnapshot {
  bool running = false;
  bool cancelled = false;
  std::uint64_t bytes_done = 0;
  std::int64_t items_done = 0;
  std::optional<std::uint64_t> bytes_total;
  std::optional<std::int64_t> items_total;
  std::string current;  // the name of the item being worked on
  double elapsed = 0;   // seconds since the start
};

class OpProgress {
 public:
  OpProgress();

  // Bytes of file data copied; called after each chunk.
  void add_bytes(std::uint64_t n);
  // A top-level item starts or ends (its name as the user knows it).
  void item_started(const std::string& name);
  void item_done();
  void set_items_total(std::int64_t items);
  void set_bytes_total(std::uint64_t bytes);
  void finish();

  // Called on the working thread after the bytes of each chunk are counted,
  // with the counters as they are then; set before the work starts. Lets a
  // test stop a copy at a chosen point inside a file.
  void on_bytes(std::function<void(OpProgress&)> listener) { listener_ = std::move(listener); }

  void cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }
  OpSnapshot snapshot() const;

 private:
  std::atomic<bool> cancelled_{false};
  mutable std::mutex lock_;
  OpSnapshot s_;
  double t0_;
  std::function<void(OpProgress&)> listener_;
};

// The record for `id`, made when missing (a cancel that arrives before its
// operation started is kept for it). Never null.
std::shared_ptr<OpProgress> op_record(const std::string& id);
// The record for `id` when there is one.
std::shared_ptr<OpProgress> op_find(const std::string& id);
// Forgets the record of a finished operation.
void op_forget(const std::string& id);

// Counts the bytes of the files under `paths` (links not followed) on a
// thread of its own and hands the sum to `op` when done. Gives up, leaving the
// total unknown, after `limit_seconds` or once the operation has ended; a
// count blocked on a share that stopped answering holds nothing but itself.
void count_bytes_in_background(std::shared_ptr<OpProgress> op, std::vector<std::string> paths,
                               double limit_seconds);

// Makes `op` this thread's current operation while the scope lives (none for
// null). Scopes nest: the inner one is current until it goes.
class OpScope {
 public:
  explicit OpScope(std::shared_ptr<OpProgress> op);
  ~OpScope();
  OpScope(const OpScope&) = delete;
  OpScope& operator=(const OpScope&) = delete;

 private:
  OpProgress* previous_;
  std::shared_ptr<OpProgress> op_;
};

// This thread's current operation, or null.
OpProgress* current_op();
// Reports copied bytes to the current operation.
void op_add_bytes(std::uint64_t n);
// Throws OpCancelled when the current operation was cancelled.
void op_check_cancel();

}  // namespace zelmo
