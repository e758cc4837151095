/*
 * Changes the process environment, replacing any old value; an empty string leaves the variable
 * set but empty, while null unsets it.
 */
#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

namespace zelmo::testing {

const char* const PROFILE_VARIABLE = "HOME";

void put_env(const std::string& name, const std::string* value) {
  const int r = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  if (r != 0) throw std::runtime_error("cannot set the environment variable " + name);
}

}  // namespace zelmo::testing
