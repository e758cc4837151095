#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "common/text.h"
#include "search/editor_program.h"

namespace zelmo {

// The default application for text is a desktop entry; its Exec line names
// the program. Only the program is taken: the entry's own argument codes
// would place no cursor.
std::optional<std::string> editor_program(const std::string& editor) {
  if (!ends_with(editor, ".desktop")) return editor;
  GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(editor.c_str());
  if (!app) return std::nullopt;
  std::optional<std::string> program;
  if (const char* exe = g_app_info_get_executable(G_APP_INFO(app)); exe && *exe) {
    if (gchar* found = g_find_program_in_path(exe)) {
      program = found;
      g_free(found);
    }
  }
  g_object_unref(app);
  return program;
}

}  // namespace zelmo
