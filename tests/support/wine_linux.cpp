/*
 * Constant false in place of the ntdll export lookup; a binary links only one of the two
 * definitions.
 */
#include "support/wine.h"

namespace zelmo::testing {

bool under_wine() { return false; }

}  // namespace zelmo::testing
