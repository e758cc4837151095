/*
 * Finds the executable through the /proc/self/exe link; if that cannot be read, the path is empty
 * and the current directory serves as the folder.
 */
#include <filesystem>

#include "common/app_context.h"

namespace zelmo {

std::filesystem::path executable_path() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::filesystem::path executable_folder() {
  std::filesystem::path exe = executable_path();
  if (exe.empty()) {
    std::error_code ec;
    return std::filesystem::current_path(ec);
  }
  return exe.parent_path();
}

}  // namespace zelmo
