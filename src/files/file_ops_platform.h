// The file-system calls of the copy, the move and the folder merge, made here
// rather than through std::filesystem: a rename that never replaces, and the
// folder walks, removals and folder details, which on Windows take the
// extended "\\?\" form so that trees deeper than 260 characters copy and move
// like any other (the C++ library's Windows calls stop at that length). Used
// by the file operations and the copy code; blocking; any thread.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zelmo {

// Renames `from` to `to` unless `to` exists (then errc::file_exists). Across
// file systems it fails with errc::cross_device_link so the caller can copy.
// Answers true on success; the reason goes to `ec` otherwise.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec);

// The full paths of the entries of `folder` ("." and ".." left out), in the
// order the system gives them. Empty with the reason in `ec` on failure.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder,
                                                  std::error_code& ec);

// Makes the folder `path`, never taking over an existing entry
// (errc::file_exists then). Answers true on success.
bool create_folder(const std::filesystem::path& path, std::error_code& ec);

// Removes the file, link or empty folder `path` itself, never what a link
// points to; on Windows its own read-only attribute does not keep it, as its
// own mode does not on Linux. Answers true on success; a missing entry is a
// failure.
bool remove_entry(const std::filesystem::path& path, std::error_code& ec);

// Lets the owner remove what is in a folder or the entry itself (on Linux the
// folder's owner bits, on Windows the read-only attribute). Best effort: the
// removal that follows reports what still stands in the way.
void make_removable(const std::filesystem::path& path);

// Gives the folder `dst` the modification time, to the full precision kept,
// and the mode (on Windows the read-only, hidden and system attributes) of the
// folder `src`. Best effort: not every file system keeps folder times.
void keep_folder_details(const std::filesystem::path& src, const std::filesystem::path& dst);

// The text users see for a failure of these calls; on Windows our own
// Japanese text for the common codes, whatever the system's language.
std::string error_text(const std::error_code& ec);

}  // namespace zelmo
