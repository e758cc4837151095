// The process's environment and the user's folders, behind one seam.
// Reads the environment afresh at every call; safe from any thread as long as
// nobody changes the environment concurrently (only tests do, single-threaded).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// The value of an environment variable whose name matches `name` ignoring
// case (an exact match first), or nothing when it is not set.
std::optional<std::string> env_value(std::string_view name);

// The user's profile folder: HOME on Linux, USERPROFILE on Windows; empty
// when unknown.
std::string profile_folder();

}  // namespace zelmo
