// The program-wide state of content search: the cancel flag and the progress
// record. The running search is the only writer; grep_progress and
// grep_cancel read and set them from other bridge threads. The record is
// guarded by a lock and always read as a whole; the flag is atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/json.h"

namespace zelmo {

// Set by grep_cancel, cleared when a search starts, read between files.
extern std::atomic<bool> GREP_CANCEL;

struct GrepProgress {
  bool started = false;  // a content search has started since the program started
  bool running = false;
  std::int64_t done = 0;   // files finished, skipped ones included
  std::int64_t total = 0;  // files in the list
  double t0 = 0;           // start of reading, seconds on grep_clock()
  double est_total = 0;    // predicted seconds for the whole list
  double est_done = 0;     // predicted seconds of the finished files
};

// Seconds on a clock that never goes back, for measuring spans.
double grep_clock();

// A copy of the record, taken under its lock.
GrepProgress grep_progress_copy();
// A new search has its list: running, nothing done, reading starts now.
void grep_progress_start(std::int64_t total, double est_total);
// One more file finished whose kind predicts `est` seconds.
void grep_progress_step(double est);
// The search has ended (also after a failure).
void grep_progress_stop();

// The answer of grep_progress for the record at clock time `now`: only
// running false before any content search; otherwise running, done, total,
// elapsed and rest, the rest scaled by how much slower or faster than
// predicted the finished files went.
json grep_progress_json(const GrepProgress& p, double now);
// The same for the program's record now.
json grep_progress_json();

}  // namespace zelmo
