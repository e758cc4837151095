// Deleting items for good, for places without a Trash and for Shift+Delete,
// always after the page has asked the user. Called by the bridge with the
// page's full paths. Blocking file-system work; any thread.
#pragma once

#include <string>
#include <vector>

#include "common/app_context.h"

namespace zelmo {

// Deletes each item: a file, a link (the link itself, never what it points
// to) or a folder with everything in it (links inside removed as links, file
// systems mounted inside never entered). Each item succeeds or fails alone; a
// folder stops at its first failure, so what could not go stays with its
// folders. Refuses the whole call, deleting nothing, when a path is empty, not
// absolute or a root. Logs the outcome. Answers "" or the message naming what
// was deleted and what stayed.
std::string delete_permanently(const AppContext& ctx, const std::vector<std::string>& paths);

// Platform: removes one item by its absolute path in normal form, never
// following a link. Answers "" or the reason in the user's words, prefixed by
// the entry inside the item where it stopped.
std::string remove_item_tree(const std::string& path);

}  // namespace zelmo
