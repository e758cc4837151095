#include "common/east_asian_width.h"

namespace zelmo {

// The Windows build carries no ICU; the table is checked against ICU on Linux.
bool is_wide_character(char32_t c) { return is_wide_by_table(c); }

}  // namespace zelmo
