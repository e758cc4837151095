// Sends items to the desktop's own Trash (Linux) or Recycle Bin (Windows), so
// they can be restored there. Called by the file operations before anything is
// replaced or deleted. Blocking; any thread.
#pragma once

#include <string>
#include <vector>

namespace zelmo {

// Sends all `paths` (full paths, used as given) in one operation. Throws
// std::runtime_error with a message for the user when any of them could not be
// sent, a missing item included.
void to_recycle_bin(const std::vector<std::string>& paths);

}  // namespace zelmo
