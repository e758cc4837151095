// The sidebar's places and the Trash as bridge methods of their own: `places`
// (the user's folders and the drives with their space), `trash_list`,
// `trash_restore` and `trash_empty`. Registered once at start-up; blocking
// system queries and file work on a bridge call's own thread.
#pragma once

#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

// {folders: [{kind, name, path}], drives: [{name, path, total, free}]};
// total and free are bytes, null where the drive does not tell.
json places_json();

// {items: [{id, name, orig_path, deleted, dir, size}], error}: error is "" or
// the message when the Trash could not be read (items empty then).
json trash_list_json();

// {done, errors, placed, clashes}, as restore_from_trash answers; logged.
json trash_restore_json(const AppContext& ctx, const std::vector<std::string>& ids,
                        const std::string& same);

// "" or the message; logged.
std::string trash_empty_answer(const AppContext& ctx);

void register_place_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
