// The program to start for an editor that editor_exe names: the program
// itself, or on Linux the program a desktop entry runs, so it can be given
// the arguments that place the cursor. Blocking (may read the entry); any
// thread.
#pragma once

#include <optional>
#include <string>

namespace zelmo {

// The program's path or name; nothing when `editor` is a desktop entry whose
// program cannot be found (it is then started through the entry, without a
// position). Platform part.
std::optional<std::string> editor_program(const std::string& editor);

}  // namespace zelmo
