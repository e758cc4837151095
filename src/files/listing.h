// One folder's entries for the file list, read in a worker thread under a
// time limit so a stalled cloud or network folder never freezes the window.
// Called by the bridge methods from their call threads: list_dir is safe from
// any thread; PendingReads locks itself and is never locked while waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/paths.h"
#include "common/status.h"

namespace zelmo {

// File attribute bits as Windows reports them (Linux entries carry 0).
inline constexpr std::uint32_t FA_HIDDEN = 0x2;
inline constexpr std::uint32_t FA_SYSTEM = 0x4;
inline constexpr std::uint32_t FA_REPARSE_POINT = 0x400;
inline constexpr std::uint32_t FA_OFFLINE = 0x1000;
inline constexpr std::uint32_t FA_RECALL_ON_OPEN = 0x40000;
inline constexpr std::uint32_t FA_PINNED = 0x80000;
inline constexpr std::uint32_t FA_RECALL_ON_DATA_ACCESS = 0x400000;
// Any of these marks a file whose data lives in the cloud, not on the disk.
inline constexpr std::uint32_t CLOUD_MASK = 0x441000;

// What the folder enumeration itself tells about one entry. Nothing here
// comes from opening the entry, which could download a cloud file.
struct DirEntry {
  std::string name;
  bool ok = true;  // false: the entry's data could not be read
  std::uint32_t attributes = 0;
  bool is_dir = false;  // the entry itself, or its target when links are followed
  std::uint64_t size = 0;
  double mtime = 0;  // seconds since 1970, with fraction
  // A symbolic link (on Windows a symbolic link or junction). When links are
  // followed, `dangling` says its target could not be reached; `is_dir`,
  // `size` and `mtime` are then the link's own.
  bool link = false;
  bool dangling = false;
};

// How an enumeration treats symbolic links: the file list shows what a link
// leads to, a count of a tree takes each link as itself so that it never
// loops or counts an item twice.
enum class Links { follow, as_themselves };

// The outcome of reading one folder: its entries, or the failure text
// "{kind}: {system text}".
struct DirRead {
  bool failed = false;
  std::string error;
  std::vector<DirEntry> entries;
};

// The short kinds of failure a user sees.
enum class ReadFailure { not_found, denied, not_folder, other };

// "{kind}: {system text}" with the kind in Japanese.
std::string failure_text(ReadFailure kind, const std::string& system_text);

// Platform part: enumerates `path` (normal form); never opens an entry.
// Names come as text, in the form path_to_utf8 gives them. Links::follow looks
// up each link's target (Linux; Windows reports the link as enumerated).
// Blocks as long as the file system does; call it from a worker.
DirRead read_dir_entries(const std::string& path, Links links);

// How list_dir names a folder: its normal form, its parent ("" for a root)
// and the key under which a hanging read of it is remembered.
struct FolderName {
  std::string path;
  std::string parent;
  std::string key;
};
FolderName folder_name(std::string_view expanded, PathStyle style);

// True when the entry is left out unless hidden entries are wanted: the
// hidden or system attribute, and on POSIX a name starting with ".".
bool is_hidden_entry(const DirEntry& e, PathStyle style);

// The entries that are shown, in enumeration order.
std::vector<DirEntry> shown_entries(const std::vector<DirEntry>& entries, PathStyle style,
                                    bool show_hidden);

// Folders whose last read outlived its time limit, by comparison key, each
// with its worker's "still running" flag. Any thread; locked only for the
// look-up or update itself.
class PendingReads {
 public:
  // True when a read of `key` timed out and has not returned yet; a finished
  // one is forgotten here.
  bool running(const std::string& key);
  void add(const std::string& key, std::shared_ptr<std::atomic<bool>> still_running);

 private:
  std::mutex lock_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> reads_;
};

// One folder as list_dir found it. `status` is invalid when no folder was
// named (`path` then empty), timed_out when the folder did not answer in time,
// busy when an earlier read of it still hangs, failed when it cannot be read;
// `parent`, `entries` and `ms` are set only when it is ok.
struct DirListing {
  std::string path;
  Status status;
  std::string parent;             // "" for a root
  std::vector<DirEntry> entries;  // the shown ones
  std::int64_t ms = 0;            // how long the read took
};

// Lists the folder `path` (expanded first) within the timeout_sec setting.
// `show_hidden` unset means the show_hidden setting.
DirListing list_dir(const AppContext& ctx, PendingReads& pending, const std::string& path,
                    std::optional<bool> show_hidden);

}  // namespace zelmo
