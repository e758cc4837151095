#include "web/gtk/navigation_policy.h"

#include "common/text.h"

namespace zelmo {

NavigationVerdict judge_navigation(std::string_view uri, std::string_view page_uri) {
  if (uri == "about:blank" || uri == "about:srcdoc") return NavigationVerdict::allow;
  if (!page_uri.empty() && uri.substr(0, page_uri.size()) == page_uri) {
    std::string_view rest = uri.substr(page_uri.size());
    if (rest.empty() || rest[0] == '#' || rest[0] == '?') return NavigationVerdict::allow;
  }
  // Schemes are case-insensitive; a link written "HTTPS://" is still a web link.
  std::string head = ascii_lower(uri.substr(0, 8));
  if (starts_with(head, "http://") || starts_with(head, "https://"))
    return NavigationVerdict::external;
  return NavigationVerdict::refuse;
}

}  // namespace zelmo
