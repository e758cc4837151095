// Column letters of a cell address.
#include <algorithm>
#include <cstdint>
#include <string>

#include "search/workbook.h"

namespace zelmo {

std::string col_letter(std::int64_t col) {
  std::string letters;
  // Bijective base 26: there is no zero digit, so 26 is Z and 27 is AA.
  while (col > 0) {
    const std::int64_t digit = (col - 1) % 26;
    letters += static_cast<char>('A' + digit);
    col = (col - 1) / 26;
  }
  std::reverse(letters.begin(), letters.end());
  return letters;
}

}  // namespace zelmo
