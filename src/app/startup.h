// Start-up of zelmo_app: the command line, the order of the start-up steps,
// the window or the loopback server, and the report when start-up fails.
// run_zelmo() runs on the main thread and returns only when the program ends
// without a window (a hand-over, a failure); otherwise the process ends when
// the window closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

struct LaunchOptions {
  bool serve = false;             // --serve[=PORT]: the loopback server instead of a window
  int port = 0;                   // 0: any free port
  std::vector<std::string> args;  // everything else, for the folder to open
};

// Reads the program's own switches; other arguments are kept in order.
LaunchOptions parse_launch_options(const std::vector<std::string>& argv);

// The last `n` characters (not bytes) of a report, for the failure dialog.
std::string last_characters(std::string_view text, size_t n);

// What a start in loopback mode prints when it handed `folder` ("" for none)
// to the instance already running instead of serving.
std::string handed_over_note(const std::string& folder);

int run_zelmo(const std::vector<std::string>& argv);

}  // namespace zelmo
