// Sends items to the desktop's own Trash (Linux) or Recycle Bin (Windows), so
// they can be restored there. Called by the file operations before anything is
// replaced or deleted, and by the delete command. Blocking; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "files/item_report.h"

namespace zelmo {

// Why an item could not be sent (or removed): the cases a user can act on get
// words of their own, anything else keeps the system's text.
enum class Refusal { no_trash, access_denied, not_found, other };

// The reason in the user's words; `system_text` for Refusal::other.
std::string refusal_text(Refusal kind, std::string_view system_text);

// "ごみ箱へ送れませんでした（{reason}）".
std::string trash_failure_message(std::string_view reason);

// The whole answer of a delete whose items all stayed because the place has
// no Trash (a tmpfs, some network mounts). The page recognises exactly this
// text and offers to delete for good instead.
extern const char* const NO_TRASH_MESSAGE;

enum class OnFailure { stop, go_on };

// Sends `paths` (full paths, used as given) as one operation and reports each
// item. A missing item found before anything is sent fails the whole call with
// nothing sent. After that, OnFailure::stop leaves the items after a failure
// untried (an overwrite must not go on), OnFailure::go_on tries every item.
// Windows does all items in one shell call (one Undo), whatever `on_failure`.
ItemsOutcome send_to_recycle_bin(const std::vector<std::string>& paths, OnFailure on_failure);

// Sends all `paths` or throws std::runtime_error with the message for the
// user at the first item that could not be sent, a missing item included.
void to_recycle_bin(const std::vector<std::string>& paths);

// The delete command: sends every item it can and logs the outcome. Answers ""
// when all went, else the message naming what went and what stayed.
std::string trash_items(const AppContext& ctx, const std::vector<std::string>& paths);

// Linux: the reason for an error of GIO's own domain (its code and text).
std::string gio_trash_reason(int code, std::string_view system_text);

}  // namespace zelmo
