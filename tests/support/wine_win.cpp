#include <windows.h>

#include "support/wine.h"

namespace zelmo::testing {

// Wine's ntdll exports its version; Windows' does not.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace zelmo::testing
