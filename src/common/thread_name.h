// Names the calling thread for debuggers and system monitors. Platforms
// limit the length (Linux keeps the first 15 bytes). Any thread; a failure
// to name is ignored, as the name is only a help.
#pragma once

#include <string_view>

namespace zelmo {

void set_thread_name(std::string_view name);

}  // namespace zelmo
