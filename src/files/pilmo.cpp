/*
 * Lists the places where the companion program may be, in order, and starts the first one that is
 * a regular file on the requested folder. open_pilmo drives the rest: it expands the configured
 * path, has pilmo_candidates build the list, turns the hit into arguments with pilmo_command and,
 * when no place holds a file, returns the list as a message. The path style and the interpreter
 * come in as parameters, so the helpers can compute either platform's result on any system.
 */
#include "files/pilmo.h"

#include <filesystem>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/process.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/settings.h"

namespace zelmo {
namespace {

// Case is folded first, so "pilmo_app.PY" counts as a script. Only the configured path is tested
// this way; the fixed places carry their flag.
bool is_script(std::string_view path) {
  const std::string lower = ascii_lower(path);
  return ends_with(lower, ".py") || ends_with(lower, ".pyw");
}

}  // namespace

std::vector<PilmoCandidate> pilmo_candidates(std::string_view pilmo_expanded,
                                             const std::optional<std::string>& public_dir,
                                             std::string_view program_parent, PathStyle style) {
  std::vector<PilmoCandidate> out;
  if (!pilmo_expanded.empty())
    out.push_back({std::string(pilmo_expanded), is_script(pilmo_expanded)});
  std::optional<std::string> pub = public_dir;
  // An empty PUBLIC counts as unset. On posix nothing replaces it, so the block below is skipped.
  if ((!pub || pub->empty()) && style == PathStyle::windows) pub = "C:\\Users\\Public";
  if (pub && !pub->empty()) {
    const std::string folder = join_path(join_path(*pub, "tools", style), "ピルモ", style);
    const char* program = style == PathStyle::windows ? "ピルモ.exe" : "ピルモ";
    out.push_back({join_path(folder, program, style), false});
  }
  const std::string scripts = join_path(program_parent, "Q08_ピルモ", style);
  out.push_back({join_path(scripts, "pilmo_app.py", style), true});
  return out;
}

std::vector<std::string> pilmo_command(const PilmoCandidate& candidate, const std::string& folder,
                                       const std::string& interpreter) {
  if (candidate.script) return {interpreter, candidate.path, folder};
  return {candidate.path, folder};
}

std::string pilmo_not_found_message(const std::vector<PilmoCandidate>& candidates) {
  std::string m =
      "ピルモが見つかりません。"
      "設定ファイル（zelmo_app.ini）の [programs] の pilmo に、"
      "ピルモのプログラムかスクリプトの場所を書いてください。\n探した場所:";
  for (const PilmoCandidate& c : candidates) m += "\n" + c.path;
  return m;
}

std::string open_pilmo(const AppContext& ctx, const std::string& folder) {
  const Settings settings = read_ini(ctx).settings;
  const std::string configured = settings.pilmo.empty() ? "" : expand(ctx, settings.pilmo);
  const auto candidates = pilmo_candidates(
      configured, env_value("PUBLIC"), path_to_utf8(ctx.here().parent_path()), NATIVE_PATH_STYLE);
  for (const PilmoCandidate& c : candidates) {
    std::error_code ec;
    // With the error_code overload a place that cannot be queried counts as no file instead of
    // throwing, and the next one is tried.
    if (!std::filesystem::is_regular_file(path_from_utf8(c.path), ec)) continue;
    const auto args = pilmo_command(c, folder, pilmo_script_interpreter());
    const std::string error =
        start_process(args, parent_of(c.path, NATIVE_PATH_STYLE), /*no_window=*/false);
    // A file that exists but does not start ends the search: later places are not tried, and the
    // user sees the start error.
    if (!error.empty()) return "ピルモを起動できません: " + error;
    ctx.log("[pilmo] " + windows_command_line(args));
    return "";
  }
  return pilmo_not_found_message(candidates);
}

}  // namespace zelmo
