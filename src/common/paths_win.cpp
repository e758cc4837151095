// The Windows build names paths with "\" and compares them ignoring case.
#include "common/paths.h"

namespace zelmo {
const PathStyle NATIVE_PATH_STYLE = PathStyle::windows;
}
