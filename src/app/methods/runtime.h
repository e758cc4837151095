// What the program runs on, for the about box: the runtime's name for its
// heading, its version text, and the process id. Constants of the running
// build and process; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zelmo {

// The heading's name: "C++ ランタイム".
std::string runtime_name();
// The C++ library and the web view the page runs in, as "libstdc++ 12 / WebKitGTK 2.44.1".
std::string runtime_version();
std::int64_t process_id();

}  // namespace zelmo
