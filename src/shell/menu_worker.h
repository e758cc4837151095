// One worker thread of the context-menu engine: a first-in, first-out queue
// of jobs, run one at a time on a thread that owns its menu provider and
// serves the provider's window messages at least every 30 ms between jobs.
// A caller waits for its job with a time limit; a job whose caller stopped
// waiting still runs, and its answer is dropped. The thread is detached and
// shares its queue through a shared pointer, so it outlives this object:
// it ends only once this object is gone and the queue is empty.
// call() from any thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "shell/menu_provider.h"

namespace zelmo {

// What a job sees on the worker's thread: the provider, and the menus of
// the commands run there, oldest first (only the invoke worker uses them).
struct MenuWorkerContext {
  MenuProvider& provider;
  std::deque<std::unique_ptr<BuiltMenu>>& kept;
};

using MenuJob = std::function<void(MenuWorkerContext&)>;
using MenuProviderFactory = std::function<std::unique_ptr<MenuProvider>()>;

// The worker's error text for a failure that ended a job: the short name of
// its kind, ": " and its message.
std::string failure_text(const std::exception& e);

// "%d 秒たっても終わりませんでした" for a wait of `seconds`.
std::string timeout_text(double seconds);

class MenuWorker {
 public:
  // The provider is made on the new thread named `thread_name`.
  MenuWorker(MenuProviderFactory make_provider, std::string thread_name);
  ~MenuWorker();
  MenuWorker(const MenuWorker&) = delete;
  MenuWorker& operator=(const MenuWorker&) = delete;

  // Queues `job` and waits at most `timeout` seconds for it. A job that
  // failed raises ShellMenuError with the worker's error text; a wait that
  // ran out raises ShellMenuTimeout with timeout_text.
  void call(MenuJob job, double timeout);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zelmo
