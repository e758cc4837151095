#include "common/file_io.h"

namespace zelmo {

std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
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
