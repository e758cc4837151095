// Reads Windows shortcut files (.lnk) from their bytes, so shortcuts that
// arrive from Windows shares resolve on any host. Every size and offset read
// from the file is checked against the buffer before use; a damaged or cut
// file throws ShellLinkError, never reads outside `bytes`. Pure; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/paths.h"

namespace zelmo {

// A shortcut whose bytes do not hold a well-formed link; `what()` says which
// part is broken, for the log.
class ShellLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The parts of a shortcut that name its target, all as UTF-8 (ANSI strings
// decoded as code page 932). A part the file does not carry is empty.
struct ShellLink {
  std::uint32_t flags = 0;
  std::string local_base_path;
  std::string common_path_suffix;
  std::string net_name;
  std::string device_name;
  std::string name;
  std::string relative_path;
  std::string working_dir;
  std::string arguments;
  std::string icon_location;
  std::string environment_target;
};

// Decodes a whole shortcut file. Throws ShellLinkError.
ShellLink parse_shell_link(std::string_view bytes);

// The target as Windows shows it: the local base path with the common path
// suffix; else the network share, "\" and the suffix; else the environment
// target; else the relative path resolved against `link_folder` (the folder
// holding the shortcut, in `style`). Empty when the link names no target.
std::string shell_link_target(const ShellLink& link, std::string_view link_folder, PathStyle style);

}  // namespace zelmo
