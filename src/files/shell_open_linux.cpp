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

// GIO's default for the content type, or any application that declares the
// type: with neither, no opener down the line (gio open, xdg-open) can do
// better, and they would only fail later where nobody sees it.
bool has_application(const std::string& uri) {
  GFile* file = g_file_new_for_uri(uri.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  // Unknown type: the fallbacks may still know better.
  if (!info) return true;
  const char* type = g_file_info_get_content_type(info);
  bool found = true;
  if (type) {
    GAppInfo* app = g_app_info_get_default_for_type(type, FALSE);
    if (app) {
      g_object_unref(app);
    } else {
      GList* all = g_app_info_get_all_for_type(type);
      found = all != nullptr;
      g_list_free_full(all, g_object_unref);
    }
  }
  g_object_unref(info);
  return found;
}

struct Launch {
  std::string error;  // empty when the desktop took the file
  bool no_application = false;
};

Launch launch_default(const std::string& uri) {
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) return {};
  Launch out;
  out.error = err && err->message ? err->message : "既定のアプリがありません";
  if (err) g_error_free(err);
  out.no_application = !has_application(uri);
  return out;
}

}  // namespace

std::string shell_open(const std::string& path, double wait_sec) {
  // A URI names the file alone: no tool down the line may read the path as
  // an option or as a web address.
  const std::string uri = file_uri(path);
  const std::optional<Launch> launch =
      run_with_limit<Launch>([uri] { return launch_default(uri); }, wait_sec);
  // Still asking the desktop: the opening is under way.
  if (!launch || launch->error.empty()) return "";
  const std::string& first = launch->error;

  // The fallback only reports whether it started, and it reports a missing
  // item on a terminal nobody sees; a deleted file must not look opened.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_from_utf8(path), ec)))
    return open_failed_message(first, "見つかりません");
  if (launch->no_application) return NO_APPLICATION_MESSAGE;

  std::string second = start_process({"gio", "open", uri}, "");
  if (second.empty()) return "";
  if (start_process({"xdg-open", uri}, "").empty()) return "";
  return open_failed_message(first, second);
}

std::string open_web_address(const std::string& url, double wait_sec) {
  const std::optional<std::string> error = run_with_limit<std::string>(
      [url]() -> std::string {
        GError* err = nullptr;
        if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) return "";
        std::string text = err && err->message ? err->message : "既定のブラウザがありません";
        if (err) g_error_free(err);
        return text;
      },
      wait_sec);
  return error.value_or("");
}

}  // namespace zelmo
