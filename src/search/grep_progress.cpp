/*
 * Keeps one progress record behind one lock and turns a copy of it into JSON with an estimate of
 * the time left. A search calls start, then step for each file, then stop. Readers copy the whole
 * record first, so the arithmetic runs outside the lock on figures that belong together.
 */
#include "search/grep_progress.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace zelmo {

std::atomic<bool> GREP_CANCEL{false};

namespace {

std::mutex& progress_lock() {
  static std::mutex m;
  return m;
}

GrepProgress& progress() {
  static GrepProgress p;
  return p;
}

double one_decimal(double x) { return std::round(x * 10.0) / 10.0; }

}  // namespace

double grep_clock() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GrepProgress grep_progress_copy() {
  std::lock_guard lock(progress_lock());
  return progress();
}

void grep_progress_start(std::int64_t total, double est_total) {
  const double now = grep_clock();
  std::lock_guard lock(progress_lock());
  GrepProgress& p = progress();
  p.started = true;
  p.running = true;
  p.done = 0;
  p.total = total;
  p.t0 = now;
  p.est_total = est_total;
  p.est_done = 0;
}

void grep_progress_step(double est) {
  std::lock_guard lock(progress_lock());
  GrepProgress& p = progress();
  ++p.done;
  p.est_done += est;
}

void grep_progress_stop() {
  std::lock_guard lock(progress_lock());
  // The counts stay, so the finished search can still be read until the next start.
  progress().running = false;
}

json grep_progress_json(const GrepProgress& p, double now) {
  if (!p.started) return json{{"running", false}};
  const double elapsed = now - p.t0;
  double rest = p.est_total - p.est_done;
  if (rest < 0) rest = 0;
  // Up to 0.5 predicted seconds the ratio stays 1, which also avoids dividing by zero. With 10
  // predicted, 4 done and 6 elapsed, it is 1.5 and the rest 9.0.
  const double ratio = p.est_done > 0.5 ? elapsed / p.est_done : 1.0;
  return json{{"running", p.running},
              {"done", p.done},
              {"total", p.total},
              {"elapsed", one_decimal(elapsed)},
              {"rest", one_decimal(rest * ratio)}};
}

json grep_progress_json() { return grep_progress_json(grep_progress_copy(), grep_clock()); }

}  // namespace zelmo
