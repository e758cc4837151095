// The user's Internet settings (the proxy Internet Explorer and Edge use)
// through WinHTTP, when no proxy variable says otherwise. Automatic
// configuration scripts are not run: only a fixed proxy is taken.
#include <windows.h>
#include <winhttp.h>

#include "common/text.h"
#include "feedback/system_proxy.h"

namespace zelmo::feedback {
namespace {

std::string taken(LPWSTR text) {
  if (text == nullptr) return {};
  std::string out = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
  GlobalFree(text);
  return out;
}

}  // namespace

std::optional<ProxyChoice> system_proxy(std::string_view url) {
  if (proxy_variable_set()) return std::nullopt;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
  const std::string list = taken(config.lpszProxy);
  const std::string bypass = taken(config.lpszProxyBypass);
  if (config.lpszAutoConfigUrl != nullptr) GlobalFree(config.lpszAutoConfigUrl);
  const std::string scheme = starts_with(ascii_lower(url), "https:") ? "https" : "http";
  ProxyChoice choice{proxy_for_scheme(list, scheme), no_proxy_of(bypass)};
  if (choice.proxy.empty()) return std::nullopt;
  return choice;
}

}  // namespace zelmo::feedback
