// The Recycle Bin through the shell's file operation, one call for all items so
// Explorer's "Undo" restores them together.
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "common/text.h"
#include "common/wide_text.h"
#include "files/recycle_bin.h"

namespace zelmo {
namespace {

bool still_there(const std::string& path) {
  return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The shell answers for the whole list; what it managed before it stopped is
// told by what is gone from its place.
ItemsOutcome split_by_presence(const std::vector<std::string>& paths, std::string message,
                               const std::string& reason) {
  ItemsOutcome out;
  out.message = std::move(message);
  for (const std::string& path : paths) {
    if (still_there(path))
      out.failed.push_back({path, reason});
    else
      out.done.push_back(path);
  }
  return out;
}

}  // namespace

ItemsOutcome send_to_recycle_bin(const std::vector<std::string>& paths, OnFailure) {
  ItemsOutcome out;
  if (paths.empty()) return out;
  const std::u16string utf16 = nul_separated_utf16(paths);
  const std::wstring list(utf16.begin(), utf16.end());

  SHFILEOPSTRUCTW op{};
  op.hwnd = nullptr;
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.pTo = nullptr;
  // FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI: no dialogs,
  // and ALLOWUNDO is what makes it the Recycle Bin rather than a deletion.
  op.fFlags = 0x454;
  const int rc = SHFileOperationW(&op);
  if (rc != 0) {
    const std::string code = "コード " + std::to_string(rc);
    return split_by_presence(paths, trash_failure_message(code), code);
  }
  if (op.fAnyOperationsAborted) {
    const std::string aborted = "途中で取り消されました";
    return split_by_presence(paths, aborted, aborted);
  }
  out.done = paths;
  return out;
}

}  // namespace zelmo
