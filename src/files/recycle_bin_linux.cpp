// The freedesktop.org Trash through GIO, the same mechanism the desktop's file
// manager uses, so its "Restore" finds our items.
#include <gio/gio.h>

#include <stdexcept>

#include "files/recycle_bin.h"

namespace zelmo {
namespace {

[[noreturn]] void fail(GError* err) {
  std::string text = "ごみ箱へ送れませんでした（";
  text += err && err->message ? err->message : "";
  text += "）";
  if (err) g_error_free(err);
  throw std::runtime_error(text);
}

struct FileRef {
  explicit FileRef(const std::string& path) : file(g_file_new_for_path(path.c_str())) {}
  ~FileRef() { g_object_unref(file); }
  FileRef(const FileRef&) = delete;
  FileRef& operator=(const FileRef&) = delete;
  GFile* file;
};

}  // namespace

void to_recycle_bin(const std::vector<std::string>& paths) {
  // Every item is looked at before the first one goes, so a missing item fails
  // the whole call with nothing sent, as the Windows Recycle Bin does.
  for (const std::string& path : paths) {
    FileRef ref(path);
    GError* err = nullptr;
    GFileInfo* info = g_file_query_info(ref.file, G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &err);
    if (!info) fail(err);
    g_object_unref(info);
  }
  for (const std::string& path : paths) {
    FileRef ref(path);
    GError* err = nullptr;
    if (!g_file_trash(ref.file, nullptr, &err)) fail(err);
  }
}

}  // namespace zelmo
