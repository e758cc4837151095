/*
 * Chooses the editor and passes files to it. The settings are read anew for each opening, the
 * configured path is expanded and checked on disk, and the platform's default steps in when that
 * fails. The platform's start_editor does the launch and its message is returned unchanged.
 */
#include "files/editor.h"

#include <filesystem>

#include "common/file_io.h"
#include "config/expand.h"

namespace zelmo {

std::string choose_editor(std::string_view expanded, bool is_existing_file,
                          const std::function<std::string()>& fallback) {
  if (!expanded.empty() && is_existing_file) return std::string(expanded);
  return fallback();
}

std::string editor_exe(const AppContext& ctx, const Settings& settings) {
  const std::string configured = settings.editor.empty() ? "" : expand(ctx, settings.editor);
  std::error_code ec;
  // A folder does not count as an editor, and the error_code overload turns a failed lookup into
  // false instead of an exception.
  const bool exists =
      !configured.empty() && std::filesystem::is_regular_file(path_from_utf8(configured), ec);
  return choose_editor(configured, exists, default_editor);
}

std::string open_in_editor(const AppContext& ctx, const std::vector<std::string>& paths) {
  return start_editor(editor_exe(ctx, read_ini(ctx).settings), paths);
}

std::string open_ini(const AppContext& ctx) {
  const std::filesystem::path ini = ini_path(ctx);
  std::error_code ec;
  // A lookup that fails also counts as a missing file.
  if (!std::filesystem::exists(ini, ec)) return "ini がありません";
  return open_in_editor(ctx, {path_to_utf8(ini)});
}

std::string editor_failed_message(std::string_view editor, std::string_view error) {
  std::string m(editor);
  m += " を起動できません: ";
  m += error;
  return m;
}

}  // namespace zelmo
