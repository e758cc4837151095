// A Windows file handle that closes itself, for the Windows platform files
// only (it includes <windows.h>). Not shared between threads.
#pragma once

#include <windows.h>

namespace zelmo {

struct WindowsHandle {
  explicit WindowsHandle(HANDLE h) : h(h) {}
  ~WindowsHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  WindowsHandle(const WindowsHandle&) = delete;
  WindowsHandle& operator=(const WindowsHandle&) = delete;
  HANDLE h;
};

}  // namespace zelmo
