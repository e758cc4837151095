// Drive letters present on this PC, network drives marked.
#include <windows.h>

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

}  // namespace zelmo
