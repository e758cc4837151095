/*
 * Runs menu jobs one at a time on a detached thread that owns the provider. call queues a job with
 * a Box and waits on that Box; the thread takes jobs in order, stores the outcome and signals.
 * Failures cross back as text, already prefixed by failure_text, and are thrown again in the
 * caller. Between jobs the loop pumps the provider.
 */
#include "shell/menu_worker.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "common/thread_name.h"

namespace zelmo {
namespace {

// A job's answer: set once by the worker, read by the caller after the signal.
struct Box {
  std::mutex lock;
  std::condition_variable signal;
  bool done = false;
  std::optional<std::string> error;
};

// The box is shared with the waiting caller, so the worker can still write its answer after the
// caller has timed out and left.
struct Job {
  MenuJob work;
  std::shared_ptr<Box> box;
};

// Stands in when the desktop's provider could not be made, so that every
// job fails with the reason instead of the worker dying.
class BrokenProvider : public MenuProvider {
 public:
  explicit BrokenProvider(std::string why) : why_(std::move(why)) {}
  std::unique_ptr<BuiltMenu> build(const std::vector<std::string>&) override {
    throw ShellMenuError(why_);
  }

 private:
  std::string why_;
};

// The longest idle wait between two pumps; a queued job wakes the loop sooner.
constexpr auto PUMP_INTERVAL = std::chrono::milliseconds(30);

}  // namespace

struct MenuWorker::Shared {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Job> queue;
  bool owner_gone = false;
};

std::string failure_text(const std::exception& e) {
  if (dynamic_cast<const ShellMenuError*>(&e) != nullptr)
    return std::string("メニュー: ") + e.what();
  if (dynamic_cast<const ShellMenuTimeout*>(&e) != nullptr)
    return std::string("時間切れ: ") + e.what();
  return std::string("エラー: ") + e.what();
}

std::string timeout_text(double seconds) {
  // Rounded down to whole seconds: 2.9 is reported as 2.
  return std::to_string(static_cast<long long>(std::floor(seconds))) +
         " 秒たっても終わりませんでした";
}

MenuWorker::MenuWorker(MenuProviderFactory make_provider, std::string thread_name)
    : shared_(std::make_shared<Shared>()) {
  // The thread holds its own reference to the shared state, so it can finish after the MenuWorker
  // is destroyed.
  std::thread([shared = shared_, make = std::move(make_provider), name = std::move(thread_name)] {
    set_thread_name(name);
    std::unique_ptr<MenuProvider> provider;
    try {
      provider = make();
    } catch (const std::exception& e) {
      provider = std::make_unique<BrokenProvider>(e.what());
    }
    if (!provider) provider = std::make_unique<BrokenProvider>("右クリックメニューを使えません");
    provider->enter_thread();
    // Declared after provider and so destroyed before it: menus kept here do not outlive it.
    std::deque<std::unique_ptr<BuiltMenu>> kept;
    MenuWorkerContext context{*provider, kept};
    while (true) {
      provider->pump();
      std::optional<Job> job;
      {
        std::unique_lock lock(shared->lock);
        shared->wake.wait_for(lock, PUMP_INTERVAL,
                              [&] { return !shared->queue.empty() || shared->owner_gone; });
        // The queue is tested before owner_gone, so jobs already queued still run after the owner
        // is gone.
        if (shared->queue.empty()) {
          if (shared->owner_gone) break;
          continue;
        }
        job = std::move(shared->queue.front());
        shared->queue.pop_front();
      }
      std::optional<std::string> error;
      try {
        job->work(context);
      } catch (const std::exception& e) {
        error = failure_text(e);
      } catch (...) {
        error = "エラー: 不明な失敗";
      }
      {
        std::lock_guard lock(job->box->lock);
        job->box->error = std::move(error);
        job->box->done = true;
      }
      job->box->signal.notify_all();
    }
  }).detach();
}

MenuWorker::~MenuWorker() {
  {
    std::lock_guard lock(shared_->lock);
    shared_->owner_gone = true;
  }
  shared_->wake.notify_all();
}

// The job may start or go on after this has thrown ShellMenuTimeout, so it must not refer to the
// caller's locals.
void MenuWorker::call(MenuJob job, double timeout) {
  auto box = std::make_shared<Box>();
  {
    std::lock_guard lock(shared_->lock);
    shared_->queue.push_back(Job{std::move(job), box});
  }
  shared_->wake.notify_all();
  std::unique_lock lock(box->lock);
  // A zero or negative timeout does not wait, yet a job that is already done still counts as done.
  const auto wait = std::chrono::duration<double>(timeout > 0 ? timeout : 0);
  if (!box->signal.wait_for(lock, wait, [&] { return box->done; }))
    throw ShellMenuTimeout(timeout_text(timeout));
  if (box->error) throw ShellMenuError(*box->error);
}

}  // namespace zelmo
