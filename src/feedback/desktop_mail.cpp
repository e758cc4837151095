/*
 * Opens a draft file on the desktop and looks up the program for an extension. Both go to a
 * replacement set by tests if there is one, else to _shell_open or _assoc_exe. shell_open_route
 * judges a ShellExecute attempt and falls back to Explorer.
 */
#include "feedback/desktop_mail.h"

#include <mutex>

#include "feedback/delivery_error.h"

namespace zelmo::feedback {
namespace {

struct Replacement {
  std::function<std::string(const std::filesystem::path&)> open;
  std::function<std::string(std::string_view)> assoc;
};

std::mutex& replacement_lock() {
  static std::mutex m;
  return m;
}

Replacement& replacement() {
  static Replacement r;
  return r;
}

}  // namespace

std::string shell_open_route(const ShellAttempt& attempt,
                             const std::function<std::string()>& start_explorer) {
  // ShellExecute signals success by a value above 32. With a finished value of 2, start_explorer
  // runs; if it fails too, the error carries its text and the 2. An unfinished attempt is reported
  // as 0.
  if (attempt.finished && attempt.value > 32) return "";
  const std::string start_error = start_explorer();
  if (start_error.empty()) return "explorer 経由";
  throw DeliveryError("起動", start_error + "／ShellExecute の戻り " +
                                  std::to_string(attempt.finished ? attempt.value : 0) +
                                  (attempt.error.empty() ? "" : "／" + attempt.error));
}

void _use_desktop_for_tests(std::function<std::string(const std::filesystem::path&)> open,
                            std::function<std::string(std::string_view)> assoc) {
  std::lock_guard<std::mutex> hold(replacement_lock());
  replacement() = {std::move(open), std::move(assoc)};
}

std::string open_draft(const std::filesystem::path& path) {
  std::function<std::string(const std::filesystem::path&)> open;
  {
    // Copied under the lock but called after its release, so a slow replacement blocks nobody and
    // may itself call _use_desktop_for_tests.
    std::lock_guard<std::mutex> hold(replacement_lock());
    open = replacement().open;
  }
  return open ? open(path) : _shell_open(path);
}

std::string draft_program(std::string_view extension) {
  std::function<std::string(std::string_view)> assoc;
  {
    std::lock_guard<std::mutex> hold(replacement_lock());
    assoc = replacement().assoc;
  }
  return assoc ? assoc(extension) : _assoc_exe(extension);
}

}  // namespace zelmo::feedback
