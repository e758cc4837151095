// Setting a file's or a folder's modification time in tests: Windows needs
// the backup-semantics handle for folders, which the C++ library's own call
// does not take. Test-only.
#pragma once

#include <filesystem>

namespace zelmo::testing {

void set_modified(const std::filesystem::path& path, std::filesystem::file_time_type when);

}  // namespace zelmo::testing
