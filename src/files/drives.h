// The drive list the page shows in its sidebar: records {name, path}.
// Blocking system queries; any thread.
#pragma once

#include "common/json.h"

namespace zelmo {

json drives();

}  // namespace zelmo
