// Native file dialogs (save, open, choose a folder) shown without blocking
// the GTK main loop: the answer arrives through a callback. GtkUi calls these
// on the UI thread and turns them into blocking calls for worker threads.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "web/web_window.h"

namespace zelmo {

struct FileDialogRequest {
  enum class Kind { save, open_one, open_many, folder };
  Kind kind = Kind::open_one;
  std::string folder;     // where the dialog starts; ignored when it is no folder
  std::string file_name;  // proposed name (save only)
  std::vector<FileFilter> filters;
};

using FileDialogAnswer = std::optional<std::vector<std::string>>;

// Shows the dialog, modal over `parent` when given. `done` runs exactly once
// on the UI thread: the chosen paths, or nothing when the user cancelled.
void show_file_dialog(const FileDialogRequest& request, GtkWindow* parent,
                      std::function<void(FileDialogAnswer)> done);

// "*.xlsx" as a glob that also matches "BOOK.XLSX": the filters come from a
// program whose users expect Windows' case-insensitive matching.
std::string case_insensitive_glob(const std::string& pattern);

}  // namespace zelmo
