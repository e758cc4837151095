// The one file-system call std::filesystem lacks for the file operations: a
// rename that never replaces an existing target. Used by the file operations
// and the copy code that gives finished copies their names; any thread.
#pragma once

#include <filesystem>
#include <system_error>

namespace zelmo {

// Renames `from` to `to` unless `to` exists (then errc::file_exists). Across
// file systems it fails with errc::cross_device_link so the caller can copy.
// Answers true on success; the reason goes to `ec` otherwise.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec);

}  // namespace zelmo
