// Without a configured editor, plain text goes to whatever the desktop opens
// text files with. Launching through its desktop entry lets GIO fill in the
// entry's own argument codes, so every editor gets the files as it expects.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "common/os_names.h"
#include "common/process.h"
#include "common/text.h"
#include "files/editor.h"

namespace zelmo {
namespace {

std::string launch_entry(const std::string& entry, const std::vector<std::string>& paths,
                         std::string& name) {
  GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(entry.c_str());
  if (!app) return "アプリの設定を読めません";
  if (const char* n = g_app_info_get_display_name(G_APP_INFO(app)); n && *n) name = n;
  GList* files = nullptr;
  for (const std::string& p : paths)
    files = g_list_append(files, g_file_new_for_path(text_to_os_name(p).c_str()));
  GError* err = nullptr;
  const gboolean ok = g_app_info_launch(G_APP_INFO(app), files, nullptr, &err);
  g_list_free_full(files, g_object_unref);
  g_object_unref(app);
  if (ok) return "";
  std::string text = err && err->message ? err->message : "起動できませんでした";
  if (err) g_error_free(err);
  return text;
}

}  // namespace

std::string default_editor() {
  GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE);
  if (!app) return "";
  std::string entry;
  if (G_IS_DESKTOP_APP_INFO(app))
    if (const char* f = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app))) entry = f;
  g_object_unref(app);
  return entry;
}

std::string start_editor(const std::string& editor, const std::vector<std::string>& paths) {
  if (editor.empty())
    return editor_failed_message("テキストエディタ",
                                 "テキストファイルを開く既定のアプリがありません");
  if (ends_with(editor, ".desktop")) {
    std::string name = editor;
    std::string error = launch_entry(editor, paths, name);
    return error.empty() ? "" : editor_failed_message(name, error);
  }
  std::vector<std::string> args{editor};
  args.insert(args.end(), paths.begin(), paths.end());
  std::string error = start_process(args, "");
  return error.empty() ? "" : editor_failed_message(editor, error);
}

}  // namespace zelmo
