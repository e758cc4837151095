/*
 * Turns the proxy and bypass lists of the Internet settings into single values curl accepts, and
 * checks whether proxy variables are set. Both list functions split their input with the same
 * helper, so they share its separators and never see an empty entry.
 */
#include "feedback/system_proxy.h"

#include <vector>

#include "common/environment.h"
#include "common/text.h"

namespace zelmo::feedback {
namespace {

std::vector<std::string> entries(std::string_view list) {
  std::vector<std::string> out;
  std::string current;
  for (char c : list) {
    if (c == ';' || c == ' ' || c == '\t' || c == ',') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

}  // namespace

bool proxy_variable_set() {
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) {
    const std::optional<std::string> v = env_value(name);
    // A variable holding only blanks counts as unset, and the search goes on to the next name.
    if (v && !trim(*v).empty()) return true;
  }
  return false;
}

std::string proxy_for_scheme(std::string_view list, std::string_view scheme) {
  std::string any;
  for (const std::string& e : entries(list)) {
    const std::size_t eq = e.find('=');
    if (eq == std::string::npos) {
      // The first entry without "=" is kept as a fallback, but the scan continues because a later
      // scheme entry wins: "a:1;https=b:2" gives b:2 for https and a:1 for http.
      if (any.empty()) any = e;
      continue;
    }
    if (ascii_lower(e.substr(0, eq)) == ascii_lower(scheme)) return e.substr(eq + 1);
  }
  return any;
}

std::string no_proxy_of(std::string_view bypass) {
  std::string out;
  for (std::string e : entries(bypass)) {
    if (ascii_lower(e) == "<local>") continue;
    // "*.example.com" in the Internet settings; curl's form is ".example.com".
    if (starts_with(e, "*.")) e = e.substr(1);
    // After "*.b.example" has become ".b.example", a star that is still there, as in "10.*", drops
    // the whole entry.
    if (e.empty() || e.find('*') != std::string::npos) continue;
    out += (out.empty() ? "" : ",") + e;
  }
  return out;
}

}  // namespace zelmo::feedback
