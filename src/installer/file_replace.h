// Replacing one file by a copy of another without ever leaving a partial file
// under the real name: the copy is made and checked under a temporary name
// beside the target and then renamed over it in one step. Used by the install
// for the program's files, the ".配布時" copies and the settings backup.
// Blocking file I/O; any thread.
#pragma once

#include <filesystem>

namespace zelmo::installer {

// Copies `src` over `target` (made when missing), keeping the source's
// modification time and mode (on Windows its attributes). Throws FileError
// when the target cannot be replaced, with access_denied() set when another
// process holds it (a running program or an open file on Windows), and
// std::runtime_error for a failed copy. The temporary copy is gone then, and
// the target is as it was.
void copy_replacing(const std::filesystem::path& src, const std::filesystem::path& target);

// Platform: renames `from` over `to`, replacing it in one step. Throws
// FileError as above.
void rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zelmo::installer
