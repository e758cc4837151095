// A real child process for tests: started with its own environment, its
// standard output read line by line, ended at the latest when the object goes.
// Test-only; one thread uses an object at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmo::testing {

class ChildProcess {
 public:
  // Starts `argv` in `cwd`; `env` changes the inherited environment (an empty
  // value removes the variable).
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& cwd = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of standard output without its line end (LF or CR LF), or
  // nothing at its end or after `limit`.
  std::optional<std::string> read_line(std::chrono::milliseconds limit);
  // Everything on standard error so far (read at exit).
  std::string error_output() const { return err_; }
  // Waits for the exit, at most `limit`; the exit code, or nothing.
  std::optional<int> wait(std::chrono::milliseconds limit);
  void kill();
  pid_t pid() const { return pid_; }

 private:
  void drain_stderr();
  pid_t pid_ = -1;
  int out_ = -1;
  int err_fd_ = -1;
  std::string buffer_;
  std::string err_;
  std::optional<int> status_;
};

}  // namespace zelmo::testing
