/*
 * Picks at compile time the compiler name and version for the report; clang is tested first
 * because it defines __GNUC__ too.
 */
#include "feedback/system_facts.h"

namespace zelmo::feedback {

std::string runtime_text() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "C++ " + std::to_string(__cplusplus);
#endif
}

}  // namespace zelmo::feedback
