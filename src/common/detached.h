// Work that may hang (a shell call, a read of a stalled file) run on a thread
// of its own, waited for at most a given time. A call that is still running
// then goes on alone: its result is kept alive by the thread and dropped.
// Any thread; blocks the caller for at most the given time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zelmo {

// `work`'s result, or nothing when it was not done within `seconds`.
template <typename T>
std::optional<T> run_detached(std::function<T()> work, double seconds) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::optional<T> result;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, work = std::move(work)] {
    T value = work();
    std::lock_guard lock(shared->m);
    shared->result = std::move(value);
    shared->cv.notify_all();
  }).detach();
  std::unique_lock lock(shared->m);
  shared->cv.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return shared->result.has_value(); });
  return shared->result;
}

}  // namespace zelmo
