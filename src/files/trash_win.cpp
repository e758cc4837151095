// The Recycle Bin's contents need the shell's folder interfaces, which this
// build does not use yet: every call answers plainly that it cannot.
#include <stdexcept>

#include "files/trash.h"

namespace zelmo {

const char* const TRASH_UNSUPPORTED_MESSAGE = "この版ではできません";

std::vector<TrashItem> list_trash() { throw std::runtime_error(TRASH_UNSUPPORTED_MESSAGE); }

RestoreReport restore_from_trash(const std::vector<std::string>& ids, const std::string&) {
  RestoreReport out;
  if (!ids.empty()) out.errors.push_back(TRASH_UNSUPPORTED_MESSAGE);
  return out;
}

std::string empty_trash() { return TRASH_UNSUPPORTED_MESSAGE; }

}  // namespace zelmo
