// The shell's own reading of shortcuts: WScript.Shell's CreateShortcut and
// the TargetPath of the object it gives, through late-bound IDispatch calls
// as a script would make them. One automation object serves a whole batch.
#include <windows.h>

#include <string>

#include "common/automation_win.h"
#include "common/text.h"
#include "files/lnk_target.h"

namespace zelmo {

namespace {

using namespace automation;

std::string read_target(IDispatch* shell, const std::string& path) {
  const TextArg arg(path);
  const Dispatch shortcut = get_object(shell, L"CreateShortcut", {arg.get()});
  return text_property(shortcut.get(), L"TargetPath");
}

}  // namespace

bool is_shortcut(const std::string& path) {
  const std::string lower = to_lower(path);
  return lower.ends_with(".lnk") || lower.ends_with(".url");
}

std::string lnk_target(const AppContext& ctx, const std::string& path) {
  const ComApartment apartment;
  try {
    const Dispatch shell = create_object(L"WScript.Shell");
    return read_target(shell.get(), path);
  } catch (const ComFailure& e) {
    ctx.log("[lnk] 読めません: " + e.text + ": " + path);
    return "";
  }
}

std::map<std::string, std::string> lnk_targets(const AppContext& ctx,
                                               const std::vector<std::string>& paths) {
  std::map<std::string, std::string> targets;
  for (const std::string& path : paths) targets[path] = "";
  const ComApartment apartment;
  Dispatch shell;
  try {
    shell = create_object(L"WScript.Shell");
  } catch (const ComFailure& e) {
    ctx.log("[lnk] まとめて読めません: " + e.text);
    return targets;
  }
  for (const std::string& path : paths) {
    try {
      targets[path] = read_target(shell.get(), path);
    } catch (const ComFailure& e) {
      ctx.log("[lnk] 読めません: " + e.text + ": " + path);
    }
  }
  return targets;
}

}  // namespace zelmo
