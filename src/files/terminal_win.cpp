// The command prompt in a new console window, changed to the folder.
#include "common/process.h"
#include "files/terminal.h"

namespace zelmo {

std::string reveal_terminal(const std::string& folder) {
  const auto line = terminal_command_line(folder);
  if (!line) return "フォルダ名に \" が含まれています";
  return start_command_line(*line, "");
}

}  // namespace zelmo
