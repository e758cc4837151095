/*
 * Follows symbolic links one hop at a time, and turns append_file's exceptions into a plain false.
 */
#include "common/file_io.h"

namespace zelmo {

std::filesystem::path resolve_links(std::filesystem::path path) {
  // The limit ends a loop of links; the path returned is then still a link.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

bool append_whole(const std::filesystem::path& path, std::string_view bytes) noexcept {
  try {
    append_file(path, bytes);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zelmo
