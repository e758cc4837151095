// The text users see for a Windows error code, in failure messages of the
// Windows platform files: our own Japanese text for the common codes (not
// found, access denied, in use, disk full, path too long…), whatever the
// system's language; the system's own text for the rest. Defined in
// file_io_win.cpp (Windows builds only). Pure; any thread.
#pragma once

#include <string>

namespace zelmo {

std::string windows_error_text(unsigned long code);

}  // namespace zelmo
