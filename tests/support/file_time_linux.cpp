/*
 * Hands the time to the standard call, which throws filesystem_error on failure.
 */
#include "support/file_time.h"

namespace zelmo::testing {

void set_modified(const std::filesystem::path& path, std::filesystem::file_time_type when) {
  std::filesystem::last_write_time(path, when);
}

}  // namespace zelmo::testing
