#include "common/deadline.h"

#include <system_error>

namespace zelmo {

bool start_on_new_thread(std::function<void()> task) {
  try {
    std::thread(std::move(task)).detach();
    return true;
  } catch (const std::system_error&) {
    // Out of threads: the caller answers as for work that could not start.
    return false;
  }
}

}  // namespace zelmo
