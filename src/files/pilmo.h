// Opening a folder in the companion file-list program ピルモ: where it is
// looked for, how it or its script is started, and the message when it is
// nowhere. Called from a bridge thread; blocks only while starting it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/paths.h"

namespace zelmo {

struct PilmoCandidate {
  std::string path;
  bool script = false;  // started through the script interpreter
};

// The places ピルモ may be, in the order they are tried: the expanded `pilmo`
// setting (when not empty), "tools/ピルモ/ピルモ.exe" (posix: "ピルモ") under
// the public folder `public_dir` (Windows: "C:\Users\Public" when unset; posix:
// left out when unset), and "Q08_ピルモ/pilmo_app.py" in `program_parent`.
std::vector<PilmoCandidate> pilmo_candidates(std::string_view pilmo_expanded,
                                             const std::optional<std::string>& public_dir,
                                             std::string_view program_parent, PathStyle style);

// The arguments that start `candidate` on `folder`: the program with the
// folder, or `interpreter` with the script and the folder.
std::vector<std::string> pilmo_command(const PilmoCandidate& candidate, const std::string& folder,
                                       const std::string& interpreter);

// "ピルモが見つかりません。…", listing every place that was looked at.
std::string pilmo_not_found_message(const std::vector<PilmoCandidate>& candidates);

// The bridge method: starts the first candidate that is an existing file, with
// its own folder as working folder, and logs "[pilmo] {command}". Answers ""
// or a message.
std::string open_pilmo(const AppContext& ctx, const std::string& folder);

// Platform part: the interpreter for a script candidate ("python3",
// "pythonw.exe").
std::string pilmo_script_interpreter();

}  // namespace zelmo
