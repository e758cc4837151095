// The Linux build names paths with "/" and compares them case-sensitively.
#include "common/paths.h"

namespace zelmo {
const PathStyle NATIVE_PATH_STYLE = PathStyle::posix;
}
