/*
 * Turns a dialog request into a native GTK file chooser, shows it and returns without waiting for
 * the user. The caller's callback travels as heap data of the "response" signal; the handler takes
 * it back, collects the chosen paths, tears the dialog down and only then passes on the answer.
 * Folder and paths are converted between the program's text and the system's file names on the way
 * in and out.
 */
#include "web/gtk/gtk_file_dialogs_linux.h"

#include <cctype>
#include <memory>

#include "common/os_names.h"

namespace zelmo {

namespace {

struct Texts {
  const char* title;
  const char* accept;
  GtkFileChooserAction action;
};

Texts texts_for(FileDialogRequest::Kind kind) {
  switch (kind) {
    case FileDialogRequest::Kind::save:
      return {"保存", "保存", GTK_FILE_CHOOSER_ACTION_SAVE};
    case FileDialogRequest::Kind::folder:
      return {"フォルダを選択", "フォルダを選択", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER};
    case FileDialogRequest::Kind::open_one:
    case FileDialogRequest::Kind::open_many:
      break;
  }
  // Both open kinds end here; what sets them apart is the multiple selection switched on in
  // show_file_dialog().
  return {"開く", "開く", GTK_FILE_CHOOSER_ACTION_OPEN};
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    // A GTK filter without a pattern matches no file, so choosing it would show an empty list.
    if (f.patterns.empty()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser sinks it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& p : f.patterns)
      gtk_file_filter_add_pattern(filter, case_insensitive_glob(p).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Carries the callback through the signal's untyped pointer; each dialog has one of its own.
struct Pending {
  std::function<void(FileDialogAnswer)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes over what show_file_dialog() allocated, so it is freed when this handler returns.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  FileDialogAnswer answer;
  // Any other response, such as cancel or closing the dialog, leaves the answer empty.
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    // The list and each name in it belong to the caller, hence both kinds of free below.
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* n = names; n; n = n->next) {
      paths.push_back(os_name_to_text(static_cast<char*>(n->data)));
      g_free(n->data);
    }
    g_slist_free(names);
    if (!paths.empty()) answer = std::move(paths);
  }
  // Disconnected first, so no further response can reach `data`, which is freed on return.
  g_signal_handlers_disconnect_by_data(dialog, data);
  gtk_native_dialog_destroy(dialog);
  // Destroying the dialog does not drop the reference its creation gave us.
  g_object_unref(dialog);
  pending->done(std::move(answer));
}

}  // namespace

std::string case_insensitive_glob(const std::string& pattern) {
  std::string out;
  // Unsigned, because std::isalpha is undefined for negative values other than EOF. "*.mp3"
  // becomes "*.[mM][pP]3".
  for (unsigned char c : pattern) {
    if (std::isalpha(c)) {
      out += '[';
      out += static_cast<char>(std::tolower(c));
      out += static_cast<char>(std::toupper(c));
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void show_file_dialog(const FileDialogRequest& request, GtkWindow* parent,
                      std::function<void(FileDialogAnswer)> done) {
  Texts t = texts_for(request.kind);
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(t.title, parent, t.action, t.accept, "キャンセル");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.kind == FileDialogRequest::Kind::open_many);
  const std::string folder = text_to_os_name(request.folder);
  // A folder that is empty or missing is passed over, and the chooser picks its own start.
  if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (request.kind == FileDialogRequest::Kind::save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.file_name.empty())
      gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
  }
  if (request.kind != FileDialogRequest::Kind::folder) add_filters(chooser, request.filters);

  auto* pending = new Pending{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace zelmo
