// On Windows the system category carries Win32 codes; the system's own text,
// in the system's language, for a code outside the table.
#include <windows.h>

#include "common/error_text.h"
#include "common/text.h"
#include "common/windows_error.h"

namespace zelmo {

std::string windows_error_text(unsigned long err) {
  if (const char* own = win32_japanese(err)) return own;
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n && buf) {
    text = trim(from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n)));
    LocalFree(buf);
  }
  if (text.empty()) text = "WinError " + std::to_string(err);
  return text;
}

std::string system_error_text(const std::error_code& ec) {
  if (ec.category() == std::system_category())
    return windows_error_text(static_cast<unsigned long>(ec.value()));
  if (ec.category() == std::generic_category()) return errno_text(ec.value());
  return ec.message();
}

}  // namespace zelmo
