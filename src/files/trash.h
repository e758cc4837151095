// The desktop's Trash as a place of its own: what is in it, putting items back
// where they came from, and emptying it. Called by the bridge's Trash methods
// with the item ids it answered before. Blocking file-system work; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmo {

// One item in the Trash. `id` names it for the calls below (on Linux the full
// path of the item inside the Trash); `deleted` is seconds since the epoch,
// nothing when the Trash does not say.
struct TrashItem {
  std::string id;
  std::string name;
  std::string orig_path;
  std::optional<double> deleted;
  bool dir = false;
  std::optional<std::uint64_t> size;
};

// What this build answers where it cannot look into the Trash.
extern const char* const TRASH_UNSUPPORTED_MESSAGE;

// Every item in every Trash of the user's (the home one and those at the top
// of mounted volumes), newest deletion first. Throws std::runtime_error with
// the message for the user when the Trash cannot be read at all.
std::vector<TrashItem> list_trash();

// What a restore did, shaped like a paste: how many items went back, where each
// of them now is, "{name}: {error}" for each that did not, and, when the call
// was only allowed to proceed without clashes, the names already taken at
// their original places (nothing restored then).
struct RestoreReport {
  int done = 0;
  std::vector<std::string> errors;
  std::vector<std::string> placed;
  std::vector<std::string> clashes;
};

// Puts the items back where they came from; an original folder that is gone is
// made again. `same` decides for a name that is taken there: "" restores
// nothing and answers the clashes, "rename" takes the first free numbered
// name, "overwrite" sends the item in the way to the Trash first. Each item
// succeeds or fails alone; an id that is not an item in a Trash is refused.
RestoreReport restore_from_trash(const std::vector<std::string>& ids, const std::string& same);

// Deletes everything in every Trash of the user's for good: "" or the message
// naming what stayed.
std::string empty_trash();

}  // namespace zelmo
