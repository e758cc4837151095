// libcurl reads http_proxy, https_proxy, all_proxy and no_proxy itself,
// which is how Linux programs are told about a proxy.
#include "feedback/system_proxy.h"

namespace zelmo::feedback {

std::optional<ProxyChoice> system_proxy(std::string_view) { return std::nullopt; }

}  // namespace zelmo::feedback
