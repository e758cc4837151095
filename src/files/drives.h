// The drive list the page shows in its sidebar: records {name, path}, and
// how full a drive is. Blocking system queries; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace zelmo {

json drives();

// The size of the volume holding `path` and the space the user may still
// fill there, in bytes; nothing when the system cannot tell (a drive without
// a medium, a network mount that does not answer).
struct DriveSpace {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
};
std::optional<DriveSpace> drive_space(const std::string& path);

// The drive list from the text of /proc/self/mountinfo for `user`: "/" first,
// then the user's mounted volumes, network ones marked.
json drives_from_mountinfo(std::string_view mountinfo, std::string_view user);

}  // namespace zelmo
