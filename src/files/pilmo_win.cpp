// The windowless interpreter, so a script start shows no console window.
#include "files/pilmo.h"

namespace zelmo {

std::string pilmo_script_interpreter() { return "pythonw.exe"; }

}  // namespace zelmo
