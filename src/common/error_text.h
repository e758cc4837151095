// The text users see for a system error code: our own Japanese for the codes
// people meet in a file manager (not found, access denied, disk full, in use…),
// so a failure reads Japanese whatever the system's language, and the system's
// own text for the rest. Both tables (C library error numbers, Win32 codes) are
// portable so that each is checked on every host. Pure; any thread.
#pragma once

#include <string>
#include <system_error>

namespace zelmo {

// Japanese for a C library error number (ENOENT, EACCES…); null outside the table.
const char* errno_japanese(int err);

// Japanese for a Win32 error code (ERROR_FILE_NOT_FOUND…); null outside the table.
const char* win32_japanese(unsigned long code);

// The Japanese for a C library error number, else the C library's own text.
std::string errno_text(int err);

// The text for an error code of the standard library: the generic category by
// the C library table, the system category by the running platform's table
// (error numbers on Linux, Win32 codes on Windows), else the code's message.
std::string system_error_text(const std::error_code& ec);

}  // namespace zelmo
