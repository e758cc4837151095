// The proxy the system's own configuration names for a web address, for
// requests made without a proxy setting. On Linux libcurl's own reading of
// the proxy environment variables is the system's configuration, so nothing
// is added; on Windows, when no such variable is set, the user's Internet
// settings. Any thread; reads the configuration afresh at every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo::feedback {

struct ProxyChoice {
  std::string proxy;     // for CURLOPT_PROXY
  std::string no_proxy;  // hosts that go direct, for CURLOPT_NOPROXY
};

// Nothing when libcurl's own rules (the environment) should apply.
std::optional<ProxyChoice> system_proxy(std::string_view url);

// True when one of the proxy variables libcurl reads is set.
bool proxy_variable_set();

// Windows Internet settings' rules, kept here so they are checked on every
// host: the proxy for `scheme` ("http" or "https") from a proxy list, either
// one "host:port" for every scheme or "http=…;https=…" entries (blank or ";"
// separated); empty when the list names none for the scheme.
std::string proxy_for_scheme(std::string_view list, std::string_view scheme);

// The bypass list ("a.example;*.b.example;<local>") as curl's no-proxy list
// ("a.example,.b.example"); "<local>" has no curl form and is left out.
std::string no_proxy_of(std::string_view bypass);

}  // namespace zelmo::feedback
