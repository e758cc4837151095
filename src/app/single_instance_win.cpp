// The single-instance test on Windows: a named mutex in the session's
// namespace, held open for the life of the process.
#include <windows.h>

#include "app/single_instance.h"

namespace zelmo {

bool already_running() {
  // Never closed: the mutex must exist for as long as this instance runs.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\harbeck.Q71.Zelmo");
  return mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

void allow_set_foreground() { AllowSetForegroundWindow(ASFW_ANY); }

long current_pid() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace zelmo
