// What the file operations need to know of one entry without following it: its
// kind, its identity on the disk and the real path of the folder holding it.
// Used by the copy, move and rename code. Blocking file-system calls; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zelmo {

// A symbolic link (on Windows any name-surrogate reparse point: symbolic link
// or junction) is a `link` whatever it points to, so a copy never walks into it.
enum class EntryKind { missing, file, folder, link, other };

// The entry itself, never followed. `missing` when it does not exist or cannot
// be looked at; `ec` then holds the reason unless the entry simply is not there.
EntryKind entry_kind(const std::filesystem::path& path, std::error_code& ec);
EntryKind entry_kind(const std::filesystem::path& path);

// Device and file number (volume serial and file index on Windows): two paths
// with equal identities lead to the same item, whatever their spelling.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class Follow { links, never };

// The identity of the item at `path`, or nothing when it cannot be looked at.
// Follow::links answers for what a link leads to, Follow::never for the link.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path, Follow follow);

// True when both paths lead to the same folder (links followed); when either
// cannot be looked at, nothing can be said and the answer is false.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// The absolute path of an existing item with every link, "." and ".." resolved,
// or nothing when it cannot be resolved.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& path);

// The entry's own name under the real path of its folder: where the entry
// really is, the entry itself not followed. Nothing when the folder cannot be
// resolved.
std::optional<std::filesystem::path> real_entry_path(const std::filesystem::path& path);

}  // namespace zelmo
