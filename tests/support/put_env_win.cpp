#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "common/wide_text.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

const char* const PROFILE_VARIABLE = "USERPROFILE";

// Both the C runtime's copy (getenv) and the process's own block
// (GetEnvironmentVariableW, which the program reads) change.
void put_env(const std::string& name, const std::string* value) {
  const std::wstring n = to_wide(name);
  const std::wstring v = value ? to_wide(*value) : std::wstring();
  if (_wputenv_s(n.c_str(), v.c_str()) != 0 ||
      !SetEnvironmentVariableW(n.c_str(), value ? v.c_str() : nullptr))
    throw std::runtime_error("cannot set the environment variable " + name);
}

}  // namespace zelmo::testing
