// The system's own text for a Windows error code, for failure messages of the
// Windows platform files. Defined in file_io_win.cpp (Windows builds only).
// Pure; any thread.
#pragma once

#include <string>

namespace zelmo {

std::string windows_error_text(unsigned long code);

}  // namespace zelmo
