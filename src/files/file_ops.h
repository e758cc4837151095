// Copy, move, delete, rename and new-folder for the page's file list. Called by
// the bridge with full paths exactly as the page sends them. Blocking
// file-system work; any thread, one operation per call (no shared state).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/paths.h"
#include "common/status.h"

namespace zelmo {

// ---- Pure name and path rules (the style is explicit so both are testable) --

// "{stem} ({n}){ext}": the extension starts at the last "." unless that is the
// first character; a folder's whole name is its stem.
// ("archive.tar.gz", 2, false) -> "archive.tar (2).gz"; (".bashrc", 2, false)
// -> ".bashrc (2)"; ("data.old", 2, true) -> "data.old (2)".
std::string numbered_name(std::string_view name, int n, bool is_folder);

// True when `path` is `folder` itself or lies inside it, by comparison keys.
bool is_same_or_inside(std::string_view path, std::string_view folder, PathStyle style);

// True when the item's parent folder is `dest`, by comparison keys.
bool is_in_folder(std::string_view item, std::string_view dest, PathStyle style);

// The trimmed name, or nothing when it is empty or holds one of \ / : * ? " < > |.
std::optional<std::string> checked_new_name(std::string_view name);

// Why a path from the page cannot be worked on: it is empty, or not a full
// path (a relative one would be taken from the program's working folder).
// Nothing for a full path. Every operation below asks this of every path.
std::optional<std::string> path_refusal(std::string_view path, PathStyle style);

// The answer for a name `checked_new_name` refuses.
extern const char* const BAD_NAME_MESSAGE;
// The answer for the new names "." and "..", which name no item of their own.
extern const char* const DOT_NAME_MESSAGE;
// The answer (in a paste, "{name}: " before it) for an empty path.
extern const char* const NO_PATH_MESSAGE;
// The answer when the wanted name is taken by another item.
extern const char* const NAME_TAKEN_MESSAGE;
// The answer for a folder pasted into itself or one of its subfolders.
extern const char* const INTO_ITSELF_MESSAGE;

// ---- Operations on the real file system ----------------------------------

// The full path of a free name for `name` in `dst_dir`: the name itself when
// nothing of that name exists, else the first free numbered_name for n = 2, 3, …
std::string unique_name(const std::string& dst_dir, const std::string& name);

// Merges folder `src` into existing folder `dst` the way Explorer does: items
// of `dst` in the way (same-name files, and non-folders where `src` has a
// folder) go to the Trash in one call first, then the tree is copied ("copy",
// keeping times) or moved ("move", emptied source folders removed). Answers
// the number of items sent to the Trash. Throws std::runtime_error; when the
// Trash refuses, nothing has been transferred. Whether one folder is the
// other or lies inside it is decided on where they really are, links
// resolved. A move that fails part-way leaves every file it had to copy to
// another file system at its source, and no copy of it.
int merge_folder(const std::string& src, const std::string& dst, const std::string& mode);

// Names of the items that already exist in `dest`, items of `dest` itself
// left out (pasting those always makes a numbered copy).
std::vector<std::string> paste_conflicts(const std::vector<std::string>& paths,
                                         const std::string& dest);

// What a paste did: how many items were placed, where each of them now is
// (so the move or copy can be taken back), and "{name}: {error}" for each
// that was not; `cancelled` when the user stopped it, the items after the
// stop left untried and not counted as errors.
struct PasteReport {
  int done = 0;
  std::vector<std::string> errors;
  std::vector<std::string> placed;
  bool cancelled = false;
};

// Copies ("copy", the default) or moves ("move") the items into `dest`.
// `same` is "overwrite" (old items of the same name go to the Trash, folders
// merge) or "rename" (the default: numbered names). Each item succeeds or
// fails alone.
// An item already in `dest` is recognised by identity, so a link leading back
// to the item's own folder counts as that folder, and an entry there that is
// the item itself (a bind mount, a second name) counts as the item. Links inside
// copied folders are copied as links. No file is ever left half-written under
// its real name, and a move removes its source only after a complete copy.
// Reports to this thread's current operation (op_progress.h) and stops when it
// is cancelled: the file being copied goes, its source stays, a moved item is
// either whole at its source or whole at its target, and whole files already
// copied into a folder stay, as after any failure part-way.
PasteReport paste(const AppContext& ctx, const std::vector<std::string>& paths,
                  const std::string& dest, const std::string& mode, const std::string& same);

// Sends the items to the Trash in one operation; a failure's text is the
// message for the user.
Status delete_items(const AppContext& ctx, const std::vector<std::string>& paths);

// Renames the item within its folder: "" or the message for the user.
std::string rename_item(const std::string& path, const std::string& new_name);

// Makes the folder `name` in the existing folder `folder`: "" or the message.
std::string make_folder(const std::string& folder, const std::string& name);

}  // namespace zelmo
