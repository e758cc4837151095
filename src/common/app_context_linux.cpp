#include <filesystem>

#include "common/app_context.h"

namespace zelmo {

std::filesystem::path executable_folder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace zelmo
