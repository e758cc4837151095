// The desktop's ways to a mail: opening the draft file with its registered
// program, the name of that program, and an Outlook draft by automation.
// Platform part per system (GIO on Linux, the shell and COM on Windows);
// the Windows opening's fallback rule is portable and checked everywhere.
// Any thread: each call blocks for at most its own wait (20 s for the
// shell); the Outlook draft needs COM usable on the calling thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "feedback/feedback_store.h"

namespace zelmo::feedback {

// How long the shell may take to open the draft before the fallback starts.
inline constexpr double SHELL_OPEN_LIMIT_SEC = 20.0;

// Opens `path` with its registered program. Answers the route note (empty,
// "explorer 経由" or "xdg-open 経由"); throws DeliveryError when no way
// opened it.
std::string _shell_open(const std::filesystem::path& path);

// The file name of the program registered for `extension` (".eml"), or
// empty when there is none or it cannot be asked.
std::string _assoc_exe(std::string_view extension);

// Opens an Outlook draft with the recipients, subject, plain text body and
// the attachments; throws when Outlook cannot be driven (always on Linux).
std::string _send_outlook(std::string_view subject, std::string_view to, std::string_view cc,
                          std::string_view body, const std::vector<StoredImage>& attachments);

// What one shell attempt gave: the value ShellExecuteW returned (nothing
// when the thread did not finish in time) and the thread's own failure.
struct ShellAttempt {
  bool finished = false;
  std::intptr_t value = 0;
  std::string error;  // "{kind}: {description}", empty when none
};

// The opening rule on Windows: success above 32; otherwise Explorer with the
// path (`start_explorer` answers "" or the start error's text) and the note
// "explorer 経由"; when that cannot start either, the failure text.
std::string shell_open_route(const ShellAttempt& attempt,
                             const std::function<std::string()>& start_explorer);

// For tests: replaces the opening and the registered-program question of the
// draft file (so that no real mail program starts); empty functions bring
// the desktop's own back. Set before any send runs.
void _use_desktop_for_tests(std::function<std::string(const std::filesystem::path&)> open,
                            std::function<std::string(std::string_view)> assoc);

// The opening and question in use (the desktop's own unless replaced).
std::string open_draft(const std::filesystem::path& path);
std::string draft_program(std::string_view extension);

}  // namespace zelmo::feedback
