// The freedesktop.org Trash through GIO, the same mechanism the desktop's file
// manager uses, so its "Restore" finds our items.
#include <gio/gio.h>

#include <cerrno>

#include "common/error_text.h"
#include "common/file_io.h"
#include "files/op_progress.h"
#include "files/recycle_bin.h"

namespace zelmo {
namespace {

struct FileRef {
  explicit FileRef(const std::string& path)
      : file(g_file_new_for_path(path_from_utf8(path).c_str())) {}
  ~FileRef() { g_object_unref(file); }
  FileRef(const FileRef&) = delete;
  FileRef& operator=(const FileRef&) = delete;
  GFile* file;
};

// Takes the error over: the reason in the user's words.
std::string reason_of(GError* err) {
  const std::string system_text = err && err->message ? err->message : "";
  std::string reason =
      err && err->domain == G_IO_ERROR ? gio_trash_reason(err->code, system_text) : system_text;
  if (err) g_error_free(err);
  return reason;
}

void fail_rest(ItemsOutcome& out, const std::vector<std::string>& paths, std::size_t from) {
  for (std::size_t i = from; i < paths.size(); ++i) out.failed.push_back({paths[i], ""});
}

// The C library's number for the GIO codes a Trash move meets; 0 for the rest.
int errno_of_gio(int code) {
  switch (code) {
    case G_IO_ERROR_NO_SPACE:
      return ENOSPC;
    case G_IO_ERROR_NOT_DIRECTORY:
      return ENOTDIR;
    case G_IO_ERROR_IS_DIRECTORY:
      return EISDIR;
    case G_IO_ERROR_READ_ONLY:
      return EROFS;
    case G_IO_ERROR_FILENAME_TOO_LONG:
      return ENAMETOOLONG;
    case G_IO_ERROR_BUSY:
      return EBUSY;
    case G_IO_ERROR_TIMED_OUT:
      return ETIMEDOUT;
    case G_IO_ERROR_EXISTS:
      return EEXIST;
    case G_IO_ERROR_NOT_EMPTY:
      return ENOTEMPTY;
    default:
      return 0;
  }
}

}  // namespace

std::string gio_trash_reason(int code, std::string_view system_text) {
  Refusal kind = Refusal::other;
  switch (code) {
    // GIO says "not supported" for every way a place can lack a Trash: a
    // system-internal mount such as a tmpfs, no trash folder that can be
    // made at the top of the mount, a move across file systems.
    case G_IO_ERROR_NOT_SUPPORTED:
      kind = Refusal::no_trash;
      break;
    case G_IO_ERROR_PERMISSION_DENIED:
      kind = Refusal::access_denied;
      break;
    case G_IO_ERROR_NOT_FOUND:
      kind = Refusal::not_found;
      break;
    default:
      // GIO's own text is English on most systems; ours where the table has one.
      if (const int err = errno_of_gio(code)) return refusal_text(kind, errno_text(err));
      break;
  }
  return refusal_text(kind, system_text);
}

ItemsOutcome send_to_recycle_bin(const std::vector<std::string>& paths, OnFailure on_failure) {
  ItemsOutcome out;
  // Every item is looked at before the first one goes, so a missing item fails
  // the whole call with nothing sent, as the Windows Recycle Bin does.
  bool any_missing = false;
  for (const std::string& path : paths) {
    FileRef ref(path);
    GError* err = nullptr;
    GFileInfo* info = g_file_query_info(ref.file, G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &err);
    if (info) {
      g_object_unref(info);
      out.failed.push_back({path, ""});
    } else {
      std::string reason = reason_of(err);
      if (!any_missing) out.message = trash_failure_message(reason);
      any_missing = true;
      out.failed.push_back({path, std::move(reason)});
    }
  }
  if (any_missing) return out;
  out.failed.clear();

  OpProgress* op = current_op();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A cancel stops between items: what went stays in the Trash, the rest
    // stays where it was, and the answer says which is which.
    if (op && op->cancelled()) {
      if (out.message.empty()) out.message = trash_failure_message(CANCELLED_MESSAGE);
      for (std::size_t j = i; j < paths.size(); ++j)
        out.failed.push_back({paths[j], CANCELLED_MESSAGE});
      break;
    }
    if (op) op->item_started(paths[i].substr(paths[i].find_last_of('/') + 1));
    FileRef ref(paths[i]);
    GError* err = nullptr;
    const bool sent = g_file_trash(ref.file, nullptr, &err);
    if (op) op->item_done();
    if (sent) {
      out.done.push_back(paths[i]);
      continue;
    }
    std::string reason = reason_of(err);
    if (out.message.empty()) out.message = trash_failure_message(reason);
    out.failed.push_back({paths[i], std::move(reason)});
    if (on_failure == OnFailure::stop) {
      fail_rest(out, paths, i + 1);
      break;
    }
  }
  return out;
}

}  // namespace zelmo
