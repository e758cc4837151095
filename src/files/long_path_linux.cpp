// Linux paths have no short form to lift.
#include "files/long_path.h"

namespace zelmo {

std::filesystem::path long_path(const std::filesystem::path& path) { return path; }

}  // namespace zelmo
