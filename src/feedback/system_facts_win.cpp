/*
 * Collects the Windows facts through wide-character Win32 calls and converts the results from
 * UTF-16 in one helper. The calls count lengths differently, so each function works out the
 * character count without the closing NUL before converting.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "feedback/system_facts.h"

namespace zelmo::feedback {
namespace {

std::string from_wide(const wchar_t* s, std::size_t n) {
  return from_utf16(std::u16string(s, s + n));
}

}  // namespace

std::string host_name() {
  wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(buf, &n)) return {};
  // On success n has changed from the buffer's capacity to the name's length without the NUL, so
  // it is used as it is.
  return from_wide(buf, n);
}

std::string user_name() {
  wchar_t buf[257];
  DWORD n = 257;
  // The count includes the closing NUL.
  if (!GetUserNameW(buf, &n) || n == 0) return {};
  return from_wide(buf, n - 1);
}

std::string os_text() {
  // GetVersionEx lies to programs without a manifest; RtlGetVersion does not.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return {};
  auto get = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (get == nullptr) return {};
  OSVERSIONINFOW v{};
  // The structure's size must be filled in before the call; it tells the system which layout it is
  // given.
  v.dwOSVersionInfoSize = sizeof v;
  if (get(&v) != 0) return {};
  std::string release = std::to_string(v.dwMajorVersion);
  // Windows 11 still reports major version 10, so the build number decides: 10.0.22631 becomes
  // "Windows 11 (10.0.22631)", while 10.0.19045 stays "Windows 10 (10.0.19045)".
  if (v.dwMajorVersion == 10 && v.dwBuildNumber >= 22000) release = "11";
  return "Windows " + release + " (" + std::to_string(v.dwMajorVersion) + "." +
         std::to_string(v.dwMinorVersion) + "." + std::to_string(v.dwBuildNumber) + ")";
}

std::string executable_path() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A path that does not fit is cut and n equals the buffer size, so only a smaller n proves the
    // path whole. Otherwise the buffer doubles: 260, 520, 1040 and so on.
    if (n < buf.size()) return from_wide(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

}  // namespace zelmo::feedback
