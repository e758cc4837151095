// What the report says about the computer it came from: host name, user,
// operating system, executable and the runtime the program is built on.
// Platform part per system. Each answer is empty when it cannot be found;
// nothing here throws. Safe from any thread.
#pragma once

#include <string>

namespace zelmo::feedback {

std::string host_name();
std::string user_name();
// "{system} {release} ({version})".
std::string os_text();
std::string executable_path();
// The compiler and C++ library the program was built with, e.g. "GCC 12.2.0".
std::string runtime_text();

}  // namespace zelmo::feedback
