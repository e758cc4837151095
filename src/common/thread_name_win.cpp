#include <windows.h>

#include "common/thread_name.h"
#include "common/wide_text.h"

namespace zelmo {

void set_thread_name(std::string_view name) {
  // SetThreadDescription exists from Windows 10 1607 on; looked up so that
  // older systems (and Wine versions without it) simply go without names.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set == nullptr) return;
  const std::wstring wide = to_wide(name);
  (void)set(GetCurrentThread(), wide.c_str());
}

}  // namespace zelmo
