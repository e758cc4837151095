// The single-instance test on Linux: a per-user lock file. Every instance
// holds a shared lock for its whole life; an exclusive lock can be had only
// when no other instance runs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/single_instance.h"

namespace zelmo {

namespace {

std::string lock_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/harbeck.Q71.Zelmo.lock";
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  return dir + "/harbeck.Q71.Zelmo-" + std::to_string(::getuid()) + ".lock";
}

}  // namespace

bool already_running() {
  const std::string path = lock_path();
  // Kept open (and locked) until the process ends.
  static int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Stepping down from exclusive to shared is not atomic; a guard lock keeps
  // another start from testing in between.
  int guard = ::open((path + ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard >= 0) ::flock(guard, LOCK_EX);
  bool running;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::flock(fd, LOCK_SH);
    running = false;
  } else {
    ::flock(fd, LOCK_SH | LOCK_NB);
    running = true;
  }
  if (guard >= 0) (void)::close(guard);
  return running;
}

void allow_set_foreground() {}

long current_pid() { return static_cast<long>(::getpid()); }

}  // namespace zelmo
