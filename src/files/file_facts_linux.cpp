// File facts on Linux: stat, which follows links and never opens the file.
// Linux has no cloud placeholders, so the attribute bits stay 0.
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "files/file_facts.h"

namespace zelmo {

FileFacts file_facts(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw std::system_error(errno, std::system_category(), path.string());
  FileFacts f;
  f.size = static_cast<std::uint64_t>(st.st_size);
  f.is_dir = S_ISDIR(st.st_mode);
  return f;
}

}  // namespace zelmo
