// Work that may hang (a folder on a dead share, a shell call, a clipboard
// owner that never answers) started elsewhere and waited for at most a given
// time. On time-out the work goes on alone: its result lands in memory that
// the work itself keeps alive, and is dropped.
// Any thread; the caller blocks for at most the given time. Waiting for work
// posted to the thread that is waiting would never end: callers on that
// thread must run the work directly instead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace zelmo {

// Hands a task to a thread that will run it later; false when it cannot
// (the thread is gone), in which case the task never runs.
using Starter = std::function<bool(std::function<void()>)>;

// A starter that runs each task on a new detached thread; false when the
// system refuses a thread.
bool start_on_new_thread(std::function<void()> task);

// How the wait ended.
enum class WaitEnd { done, timed_out, not_started };

template <typename T>
struct Waited {
  WaitEnd end = WaitEnd::not_started;
  std::optional<T> value;  // set when done
  bool done() const { return end == WaitEnd::done; }
};

// Starts `work` through `start` and waits at most `limit` for it (without a
// limit, until it ends). A failure that `work` raises is raised here when it
// arrives in time; one that arrives later is dropped with the result.
template <typename T>
Waited<T> wait_with_limit(const Starter& start, std::function<T()> work,
                          std::optional<std::chrono::duration<double>> limit) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
  };
  auto shared = std::make_shared<Shared>();
  const bool started = start([shared, work = std::move(work)] {
    std::optional<T> value;
    std::exception_ptr error;
    try {
      value.emplace(work());
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(shared->m);
    shared->value = std::move(value);
    shared->error = error;
    shared->done = true;
    shared->cv.notify_all();
  });
  if (!started) return {WaitEnd::not_started, std::nullopt};
  std::unique_lock lock(shared->m);
  if (!limit)
    shared->cv.wait(lock, [&] { return shared->done; });
  else if (!shared->cv.wait_for(lock, *limit, [&] { return shared->done; }))
    return {WaitEnd::timed_out, std::nullopt};
  if (shared->error) std::rethrow_exception(shared->error);
  return {WaitEnd::done, std::move(shared->value)};
}

// `work` on a thread of its own: its result, or nothing when it was not done
// within `seconds` (or no thread could be started).
template <typename T>
std::optional<T> run_with_limit(std::function<T()> work, double seconds) {
  return wait_with_limit<T>(start_on_new_thread, std::move(work),
                            std::chrono::duration<double>(seconds))
      .value;
}

}  // namespace zelmo
