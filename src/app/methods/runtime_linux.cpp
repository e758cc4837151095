// The C++ library this program was built with and the WebKitGTK it runs on
// (the library loaded now, which may be newer than the one built against).
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <string>

#include "app/methods/runtime.h"

namespace zelmo {

std::string runtime_name() { return "C++ ランタイム"; }

std::string runtime_version() {
  return "libstdc++ " + std::to_string(_GLIBCXX_RELEASE) + " / WebKitGTK " +
         std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

std::int64_t process_id() { return static_cast<std::int64_t>(getpid()); }

}  // namespace zelmo
