/*
 * Builds the strings and makes the yes-or-no choice that opening a path rests on, without starting
 * a process or keeping state.
 */
#include "files/shell_open.h"

#include "common/paths.h"
#include "common/text.h"

namespace zelmo {

std::string open_failed_message(std::string_view first, std::string_view second) {
  std::string m = "開けませんでした（";
  m += first;
  m += " / ";
  m += second;
  m += "）";
  return m;
}

bool runs_via_explorer(std::string_view path) {
  const std::string name = ascii_lower(base_name(path, PathStyle::windows));
  // The length check wants something before the extension: "a.exe" passes, a file named just
  // ".exe" does not.
  for (const char* ext : {".bat", ".cmd", ".exe", ".msi"})
    if (ends_with(name, ext) && name.size() > 4) return true;
  return false;
}

std::string explorer_exe(const std::optional<std::string>& windir) {
  const std::string base = windir && !windir->empty() ? *windir : "C:\\Windows";
  return join_path(base, "explorer.exe", PathStyle::windows);
}

std::optional<std::string> start_fallback_command_line(std::string_view path) {
  if (path.find('"') != std::string_view::npos) return std::nullopt;
  // start takes a first quoted argument as the window title, so the empty pair keeps the path from
  // being taken for it.
  return "cmd.exe /c start \"\" \"" + std::string(path) + "\"";
}

}  // namespace zelmo
