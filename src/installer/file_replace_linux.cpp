// Replacing on Linux: rename(2) swaps the name over in one step; a running
// program keeps its own (now nameless) file, so nothing here is ever held.
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/error_text.h"
#include "common/file_io.h"
#include "installer/file_replace.h"

namespace zelmo::installer {

void rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return;
  const int err = errno;
  const bool denied =
      err == EACCES || err == EPERM || err == EROFS || err == EBUSY || err == ETXTBSY;
  throw FileError(
      "[Errno " + std::to_string(err) + "] " + errno_text(err) + ": '" + path_to_utf8(to) + "'",
      denied);
}

}  // namespace zelmo::installer
