/*
 * Puts a verified copy beside the target and renames it over, so the target's name is touched only
 * by the last step.
 */
#include "installer/file_replace.h"

#include <system_error>

#include "files/copy_file.h"

namespace zelmo::installer {

namespace fs = std::filesystem;

void copy_replacing(const fs::path& src, const fs::path& target) {
  const fs::path part = part_path(target);
  copy_file_verified(src, part);
  try {
    rename_replacing(part, target);
  } catch (...) {
    // The error_code form keeps a failed removal from replacing the rename's exception.
    std::error_code ec;
    fs::remove(part, ec);
    throw;
  }
}

}  // namespace zelmo::installer
