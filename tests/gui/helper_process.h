// Helper processes for the gui tests: the test program started again in a
// given role (another program dragging or taking files, a program run that ends
// abruptly), talking back through its standard output. Test-only; started
// from any test thread.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace zelmo::testing {

class HelperProcess {
 public:
  // Starts this test program in `role` with extra environment variables.
  HelperProcess(const std::string& role, const std::map<std::string, std::string>& env);
  ~HelperProcess();  // kills it if it still runs
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line it prints, waiting at most `seconds`; nothing at its end.
  std::optional<std::string> read_line(double seconds = 60.0);
  // Waits for it to end (at most `seconds`); its exit code, or -1.
  int wait(double seconds = 60.0);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace zelmo::testing
