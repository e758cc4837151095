/*
 * Looks up ICU's width property and counts three of its classes as wide.
 */
#include <unicode/uchar.h>

#include "common/east_asian_width.h"

namespace zelmo {

bool is_wide_character(char32_t c) {
  int v = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
  return v == U_EA_WIDE || v == U_EA_FULLWIDTH || v == U_EA_AMBIGUOUS;
}

}  // namespace zelmo
