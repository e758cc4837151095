// One window per user: a second start hands its folder to the running
// instance through a request file in the temporary folder and ends; the
// running instance watches for that file on a thread of its own, opens each
// requested folder in a new tab and comes to the front.
// already_running() is called once at start-up; watch_requests() runs on its
// own background thread for the life of the process; the rest on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "web/web_window.h"

namespace zelmo {

inline constexpr const char* REQ_FILE = "qx_open_request.txt";

// Every wait of the hand-over, so tests can shorten them.
struct HandOverTiming {
  double check_interval = 0.1;  // the new start looks whether its request was taken...
  int checks = 30;              // ...this many times
  double poll = 0.3;            // the running instance looks for requests this often
  double load_wait = 60;        // longest wait for the page before requests are delivered
  double no_load_wait = 3;      // used when the page's loading cannot be waited for
};

// The folder named on the command line (arguments after the program's
// name): the first one that, expanded, is an existing folder, or an existing
// file's folder; arguments beginning with "-" are skipped. "" when none.
std::string launch_path(const AppContext& ctx, const std::vector<std::string>& args);

// True when another instance of this user is running. The lock taken here is
// held for the life of the process.
bool already_running();

// Lets the running instance take the foreground from this process.
void allow_set_foreground();

// The request file: in the folder named by TEMP, else in the program folder.
std::filesystem::path request_file(const AppContext& ctx);

// Hands `path` ("" for none) to the running instance. True when it took the
// request within the time allowed.
bool hand_over(const AppContext& ctx, const std::string& path, const HandOverTiming& timing = {});

// Takes the request file away (renamed to a name of this process), reads its
// lines, trimmed and without empty ones, and deletes it. Nothing when there
// is no file or taking it failed.
std::optional<std::vector<std::string>> take_requests(const std::filesystem::path& req_file,
                                                      long pid);

// The watcher: waits for the page, sets up dropped files, opens the first
// folder, then delivers requests for ever.
[[noreturn]] void watch_requests(const AppContext& ctx, WebWindow& window, const std::string& first,
                                 const HandOverTiming& timing = {});

long current_pid();

}  // namespace zelmo
