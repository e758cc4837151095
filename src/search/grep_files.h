// The walk of content search: which files of a folder tree are read, in which
// order, and the entries name-mode search examines. Sub-folders in the skip
// list, and those whose name begins with "." unless hidden ones are wanted,
// are never entered; a linked folder is never entered either, so a link
// pointing up the tree cannot make the walk endless. Blocks on the file
// system; no shared state.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// One file or folder found, with UTF-8 text for its path.
struct GrepEntry {
  std::string path;     // the full path
  std::size_t rel_at;   // where the part relative to the searched folder begins
  std::size_t name_at;  // where the last component begins
  bool is_dir = false;

  std::string_view rel() const { return std::string_view(path).substr(rel_at); }
  std::string_view name() const { return std::string_view(path).substr(name_at); }
};

// The files to read under `folder` (UTF-8, absolute), in reading order: each
// folder's files sorted by name (byte order of UTF-8, which is code-point
// order), then its sub-folders one by one, sorted the same way. A file is
// kept when its lower-cased name ends with one of `exts` and its name does
// not begin with "~$" (Excel's owner files). A link to a file counts as a
// file. Recursive: a folder that cannot be listed is passed over. Not
// recursive: only the folder's own files; a folder that cannot be listed
// throws std::runtime_error.
std::vector<GrepEntry> grep_files(const std::string& folder, bool recursive,
                                  const std::vector<std::string>& exts, bool show_hidden);

// Name mode: hands every entry to `visit` in order and stops as soon as it
// answers false (then answers false). Recursive: each folder's kept
// sub-folders and all its files together, sorted by name, then the kept
// sub-folders' contents in that order; files are not filtered. Not recursive:
// every entry of the folder, none filtered; a folder that cannot be listed
// throws std::runtime_error.
bool grep_names(const std::string& folder, bool recursive, bool show_hidden,
                const std::function<bool(const GrepEntry&)>& visit);

// Whether a sub-folder of this name is entered.
bool enters_folder(std::string_view name, bool show_hidden);

}  // namespace zelmo
