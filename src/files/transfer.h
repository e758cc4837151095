// Puts one item at a free name by copying or moving it: links are copied as
// links, a folder's tree is walked without following any link, and a move
// across file systems removes the source only once its whole copy is in place.
// Called by the file operations (file_ops.cpp). Blocking; any thread.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "files/copy_file.h"

namespace zelmo {

// Copies `src` (a file, a link, or a folder with its whole tree) to the free
// name `target`, keeping modification times and modes. Throws
// std::runtime_error with the system's error text; a folder copy that fails
// part-way keeps what it copied, but never a partial file.
void copy_item(const std::filesystem::path& src, const std::filesystem::path& target);

// Moves `src` to the free name `target`: renamed within a file system; across
// file systems copied whole under a temporary name, given its name, and only
// then removed at the source. A failed copy leaves the source as it was and
// nothing at `target`. Throws std::runtime_error.
void move_item(const std::filesystem::path& src, const std::filesystem::path& target);

// Moves of single files and links (the transfers of a folder merge) whose
// sources, where the move had to copy, are removed only by finish(): until
// then a failure can take every copy back and leave every source as it was.
class DeferredMoves {
 public:
  DeferredMoves();
  ~DeferredMoves();
  DeferredMoves(const DeferredMoves&) = delete;
  DeferredMoves& operator=(const DeferredMoves&) = delete;

  // Renames, or starts a copy to the free name `target`. Throws.
  void move(const std::filesystem::path& src, const std::filesystem::path& target);
  // Finishes every copy started (verified, under its real name). Throws.
  void place();
  // Removes the sources of the copies. Throws when one of them stays.
  void finish();
  // Removes the copies; their sources stay the only version.
  void abandon();

 private:
  CopyBatch batch_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies_;  // source, copy
  bool settled_ = false;
};

// Copies the files and links `files`, each to its target, sharing the disk's
// flushes; the first failure throws and leaves the copies finished before it.
void copy_entries(
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& files);

// Removes a half-made copy of a folder tree, read-only folders included.
void discard_partial_copy(const std::filesystem::path& dst);

}  // namespace zelmo
