// Drive letters present on this PC, network drives marked.
#include <windows.h>

#include "common/wide_text.h"
#include "files/drives.h"

namespace zelmo {

json drives() {
  json out = json::array();
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    std::string letter(1, static_cast<char>('A' + i));
    std::string root = letter + ":\\";
    std::string name = letter + ":";
    if (GetDriveTypeA(root.c_str()) == DRIVE_REMOTE) name += "（ネットワーク）";
    out.push_back({{"name", name}, {"path", root}});
  }
  return out;
}

std::optional<DriveSpace> drive_space(const std::string& path) {
  ULARGE_INTEGER avail{}, total{};
  // A removable drive without a medium would otherwise ask the user to insert one.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL ok = GetDiskFreeSpaceExW(to_wide(path).c_str(), &avail, &total, nullptr);
  SetErrorMode(old_mode);
  if (!ok || total.QuadPart == 0) return std::nullopt;
  return DriveSpace{total.QuadPart, avail.QuadPart};
}

}  // namespace zelmo
