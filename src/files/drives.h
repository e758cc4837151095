// The drive list the page shows in its sidebar: records {name, path}.
// Blocking system queries; any thread.
#pragma once

#include <string_view>

#include "common/json.h"

namespace zelmo {

json drives();

// The drive list from the text of /proc/self/mountinfo for `user`: "/" first,
// then the user's mounted volumes, network ones marked.
json drives_from_mountinfo(std::string_view mountinfo, std::string_view user);

}  // namespace zelmo
