#include "web/http/growing_pool.h"

namespace zelmo {

void GrowingPool::enqueue(std::function<void()> fn) {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    finished.swap(retired_);
    // Idle threads that have not woken yet are already promised to
    // earlier jobs, hence the comparison with every waiting job.
    if (idle_ >= jobs_.size() || workers_.size() >= max_threads_) {
      cv_.notify_one();
    } else {
      std::thread worker([this] { work(); });
      workers_.emplace(worker.get_id(), std::move(worker));
    }
  }
  for (std::thread& t : finished) t.join();
}

void GrowingPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutting_down_ = true;
  }
  cv_.notify_all();
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, t] : workers_) threads.push_back(std::move(t));
      workers_.clear();
      for (std::thread& t : retired_) threads.push_back(std::move(t));
      retired_.clear();
    }
    if (threads.empty()) return;
    for (std::thread& t : threads) t.join();
  }
}

void GrowingPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    const bool woken =
        cv_.wait_for(lock, idle_retire_, [&] { return shutting_down_ || !jobs_.empty(); });
    --idle_;
    if (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
      continue;
    }
    if (shutting_down_) return;  // shutdown() joins this thread
    if (!woken) {
      // Hand our own handle to whoever joins next; we end right after.
      auto self = workers_.find(std::this_thread::get_id());
      retired_.push_back(std::move(self->second));
      workers_.erase(self);
      return;
    }
  }
}

}  // namespace zelmo
