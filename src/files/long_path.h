// The form of a full path that the system takes at any length: on Windows the
// extended "\\?\C:\…" or "\\?\UNC\server\share\…", which lifts the limit of
// 260 characters; the path as it is elsewhere. Used by the Windows platform
// files of the file operations. Pure; any thread.
#pragma once

#include <filesystem>

namespace zelmo {

// `path` in its extended form when it is a full path with a drive or a
// server too long for the plain form; shorter, relative and already extended
// paths come back as they are.
// "." and ".." are resolved and "/" becomes "\", as the extended form takes
// every character literally.
std::filesystem::path long_path(const std::filesystem::path& path);

}  // namespace zelmo
