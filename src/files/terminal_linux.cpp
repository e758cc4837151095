// The terminal starts with the folder as its working folder, so the folder's
// name is never part of any command text the terminal or a shell would read.
#include <glib.h>

#include "common/environment.h"
#include "common/process.h"
#include "files/terminal.h"

namespace zelmo {
namespace {

// The program of a candidate when it can be found (on PATH or as a path).
bool findable(const std::string& program) {
  gchar* found = g_find_program_in_path(program.c_str());
  const bool ok = found != nullptr;
  g_free(found);
  return ok;
}

}  // namespace

std::string reveal_terminal(const std::string& folder) {
  for (const std::string& candidate : terminal_candidates(env_value("TERMINAL"))) {
    // $TERMINAL may carry options of the user's own ("foot -o x=y").
    std::vector<std::string> args = split_command_line(candidate, PathStyle::posix);
    if (args.empty() || !findable(args.front())) continue;
    return start_process(args, folder);
  }
  return "端末のプログラムが見つかりません（$TERMINAL か x-terminal-emulator を設定してください）";
}

}  // namespace zelmo
