// Explorer itself, started without waiting: with a folder it opens the
// folder, with "/select," it opens the file's folder and selects the file.
#include <string>

#include "common/environment.h"
#include "common/process.h"
#include "files/reveal.h"
#include "files/shell_open.h"

namespace zelmo {

std::string reveal_folder(const std::string& folder) {
  return start_process({explorer_exe(env_value("WINDIR")), folder}, "");
}

std::string reveal_file(const std::string& file) {
  // Explorer reads "/select," with the path in quotes as one argument; no
  // Windows name can hold a quote, and the caller passes only files that
  // exist, so the quotes cannot be closed early.
  const std::string line =
      quote_windows_arg(explorer_exe(env_value("WINDIR"))) + " /select,\"" + file + "\"";
  return start_command_line(line, "");
}

}  // namespace zelmo
