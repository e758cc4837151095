// The desktop's default application through GIO: the file's content type
// picks the application, exactly as a double click in the desktop's own file
// manager does, and GIO never runs an executable file itself. Content-type
// sniffing reads the file, which can hang on a network or cloud folder, so
// the launch runs on a thread of its own that we stop waiting for.
#include <gio/gio.h>

#include <filesystem>
#include <optional>

#include "common/deadline.h"
#include "common/file_io.h"
#include "common/os_names.h"
#include "common/process.h"
#include "files/shell_open.h"

namespace zelmo {
namespace {

// The URI escapes the name's real bytes, so an application reads the very
// file even when its name is not UTF-8.
std::string file_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(text_to_os_name(path).c_str());
  char* uri = g_file_get_uri(file);
  std::string out = uri ? uri : "";
  g_free(uri);
  g_object_unref(file);
  return out;
}

std::string launch_default(const std::string& uri) {
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) return "";
  std::string text = err && err->message ? err->message : "既定のアプリがありません";
  if (err) g_error_free(err);
  return text;
}

}  // namespace

std::string shell_open(const std::string& path, double wait_sec) {
  // A URI names the file alone: no tool down the line may read the path as
  // an option or as a web address.
  const std::string uri = file_uri(path);
  const std::optional<std::string> error =
      run_with_limit<std::string>([uri] { return launch_default(uri); }, wait_sec);
  // Still asking the desktop: the opening is under way.
  if (!error || error->empty()) return "";
  const std::string& first = *error;

  // The fallback only reports whether it started, and it reports a missing
  // item on a terminal nobody sees; a deleted file must not look opened.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_from_utf8(path), ec)))
    return open_failed_message(first, "見つかりません");

  std::string second = start_process({"gio", "open", uri}, "");
  if (second.empty()) return "";
  if (start_process({"xdg-open", uri}, "").empty()) return "";
  return open_failed_message(first, second);
}

}  // namespace zelmo
