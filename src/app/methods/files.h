// The file-list methods of the bridge (list_dir, get_folder_size, make_folder,
// rename, paste_conflicts, paste, delete, delete_permanently) and the answers
// the page reads from them. Registered once at start-up; each call runs on its
// bridge call's own thread and blocks on the file system.
#pragma once

#include <memory>

#include "common/app_context.h"
#include "common/json.h"
#include "files/file_ops.h"
#include "files/folder_size.h"
#include "files/listing.h"
#include "web/bridge.h"

namespace zelmo {

// The page's record of one entry: name, dir, size (null for folders and
// unreadable entries), mtime (null when unreadable), cloud, pinned, hidden.
json item_record(const DirEntry& e);

// {path, parent, items, ms}; {path, timeout, error} when the folder did not
// answer in time ({..., still:true} while an earlier read of it still hangs);
// {path, error} when it cannot be read; {error} when no folder was named.
json listing_json(const DirListing& listing);

// {size, files, dirs, cloud, errors, partial, sec}
json folder_size_json(const FolderSize& size);

// {done, errors, placed}, with cancelled true when the user stopped it
json paste_report_json(const PasteReport& report);

// `pending` remembers folder reads that hang, across calls.
void register_file_methods(Bridge& bridge, const AppContext& ctx,
                           const std::shared_ptr<PendingReads>& pending);

}  // namespace zelmo
