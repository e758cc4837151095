// ピルモ's script is Python; on Linux the interpreter on PATH runs it.
#include "files/pilmo.h"

namespace zelmo {

std::string pilmo_script_interpreter() { return "python3"; }

}  // namespace zelmo
