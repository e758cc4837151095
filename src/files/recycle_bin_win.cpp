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
  if (rc != 0)
    throw std::runtime_error("ごみ箱へ送れませんでした（コード " + std::to_string(rc) + "）");
  if (op.fAnyOperationsAborted) throw std::runtime_error("途中で取り消されました");
}

}  // namespace zelmo
