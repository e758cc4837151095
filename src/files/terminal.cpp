/*
 * Decides which terminals to try and how the command prompt's line reads; starting them is left to
 * reveal_terminal.
 */
#include "files/terminal.h"

namespace zelmo {

std::vector<std::string> terminal_candidates(const std::optional<std::string>& terminal_env) {
  std::vector<std::string> out;
  if (terminal_env && !terminal_env->empty()) out.push_back(*terminal_env);
  for (const char* t : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                        "mate-terminal", "lxterminal", "xterm"})
    out.emplace_back(t);
  return out;
}

std::optional<std::string> terminal_command_line(std::string_view folder) {
  if (folder.find('"') != std::string_view::npos) return std::nullopt;
  // The outer cmd ends after start; the inner one stays open through /k, and /d lets cd change the
  // drive too.
  return "cmd.exe /c start \"\" cmd.exe /k cd /d \"" + std::string(folder) + "\"";
}

}  // namespace zelmo
