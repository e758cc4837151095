// On Linux the file system has one root.
#include "files/drives.h"

namespace zelmo {

json drives() { return json::array({{{"name", "/"}, {"path", "/"}}}); }

}  // namespace zelmo
