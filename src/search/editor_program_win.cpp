#include "search/editor_program.h"

namespace zelmo {

// Windows editors are programs, named by their path.
std::optional<std::string> editor_program(const std::string& editor) { return editor; }

}  // namespace zelmo
