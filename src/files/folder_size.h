// The total size of a folder tree for the size command of the file list, counted in a
// worker thread under the size_timeout_sec limit, so a huge or stalled tree
// gives a partial answer instead of none. Called by the bridge from its call
// threads; safe from any thread (each call has its own worker and record).
#pragma once

#include <cstdint>
#include <string>

#include "common/app_context.h"

namespace zelmo {

// A count of one folder tree.
struct FolderSize {
  std::uint64_t size = 0;  // bytes of all files
  std::int64_t files = 0;
  std::int64_t dirs = 0;
  std::int64_t cloud = 0;   // files whose data lives in the cloud
  std::int64_t errors = 0;  // unreadable entries and folders
  bool partial = false;     // the time limit ended the count
  double sec = 0;           // how long it took, to a tenth of a second
};

// Counts the tree under `path` (used as given). Links and reparse-point
// folders are not entered.
FolderSize get_folder_size(const AppContext& ctx, const std::string& path);

}  // namespace zelmo
