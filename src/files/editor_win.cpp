// Windows always has Notepad to fall back on.
#include "common/process.h"
#include "files/editor.h"

namespace zelmo {

std::string default_editor() { return "notepad.exe"; }

std::string start_editor(const std::string& editor, const std::vector<std::string>& paths) {
  std::vector<std::string> args{editor};
  args.insert(args.end(), paths.begin(), paths.end());
  std::string error = start_process(args, "");
  return error.empty() ? "" : editor_failed_message(editor, error);
}

}  // namespace zelmo
