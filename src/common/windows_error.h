// The text users see for a Windows error code, in failure messages of the
// Windows platform files: the Japanese of error_text.h's Win32 table, whatever
// the system's language; the system's own text for the rest. Defined in
// error_text_win.cpp (Windows builds only). Pure; any thread.
#pragma once

#include <string>

namespace zelmo {

std::string windows_error_text(unsigned long code);

}  // namespace zelmo
