// The Recycle Bin through the shell's file operation, one call for all items so
// Explorer's "Undo" restores them together.
#include <windows.h>
#include <shellapi.h>

#include <stdexcept>

#include "common/text.h"
#include "files/recycle_bin.h"

namespace zelmo {

void to_recycle_bin(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // The shell wants a list of NUL-terminated paths closed by one more NUL.
  std::wstring list;
  for (const std::string& path : paths) {
    const std::u16string wide = to_utf16(path);
    list.append(wide.begin(), wide.end());
    list.push_back(L'\0');
  }
  list.push_back(L'\0');

  SHFILEOPSTRUCTW op{};
  op.hwnd = nullptr;
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.pTo = nullptr;
  // FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI: no dialogs,
  // and ALLOWUNDO is what makes it the Recycle Bin rather than a deletion.
  op.fFlags = 0x454;
  const int rc = SHFileOperationW(&op);
  if (rc != 0) throw std::runtime_error("ごみ箱へ送れませんでした（コード " + std::to_string(rc) + "）");
  if (op.fAnyOperationsAborted) throw std::runtime_error("途中で取り消されました");
}

}  // namespace zelmo
