// The shell's file dialogs (IFileOpenDialog / IFileSaveDialog): save, open one
// or several files, choose a folder. Called on the window's thread, which
// must be a single-threaded apartment with a message loop; the call blocks
// that thread in the dialog's own modal loop until the user answers.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "web/web_window.h"

namespace zelmo {

struct ShellDialogRequest {
  enum class Kind { save, open_one, open_many, folder };
  Kind kind = Kind::open_one;
  std::string folder;     // where the dialog starts; ignored when it is no folder
  std::string file_name;  // proposed name (save only)
  std::vector<FileFilter> filters;
};

// The chosen full paths, or nothing when the user cancelled. Throws
// std::runtime_error when the dialog cannot be made or shown.
std::optional<std::vector<std::string>> show_shell_file_dialog(const ShellDialogRequest& request,
                                                               HWND owner);

}  // namespace zelmo
