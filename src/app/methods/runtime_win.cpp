// The Windows build has no web view of its own: the page runs in the user's
// browser, served over loopback, so the runtime names the C++ library and that.
#include <windows.h>

#include <string>

#include "app/methods/runtime.h"

namespace zelmo {

std::string runtime_name() { return "C++ ランタイム"; }

std::string runtime_version() {
  return "libstdc++ " + std::to_string(_GLIBCXX_RELEASE) +
         " (mingw-w64) / ブラウザー（ループバック配信）";
}

std::int64_t process_id() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

}  // namespace zelmo
