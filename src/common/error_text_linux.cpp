// On Linux the system category carries the C library's error numbers.
#include "common/error_text.h"

namespace zelmo {

std::string system_error_text(const std::error_code& ec) {
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return errno_text(ec.value());
  return ec.message();
}

}  // namespace zelmo
