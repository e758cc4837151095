// The loopback server's connection threads: one per connection being served,
// made when needed up to a maximum and ended after a while without work.
// httplib calls enqueue() from its accepting thread and shutdown() once.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zelmo {

// A handler waits for its bridge call to finish, so with a fixed pool enough
// slow calls (or open event streams) would stop the server from answering
// anything else.
class GrowingPool final : public httplib::TaskQueue {
 public:
  GrowingPool(size_t max_threads, std::chrono::seconds idle_retire)
      : max_threads_(max_threads), idle_retire_(idle_retire) {}
  ~GrowingPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override;
  // Waits for every thread, including those still serving a connection.
  void shutdown() override;

 private:
  void work();

  const size_t max_threads_;
  const std::chrono::seconds idle_retire_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::map<std::thread::id, std::thread> workers_;
  std::vector<std::thread> retired_;
  size_t idle_ = 0;
  bool shutting_down_ = false;
};

}  // namespace zelmo
