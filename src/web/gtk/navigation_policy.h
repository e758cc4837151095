// Where the desktop window's web view may go: only the program's own page
// (and the blank document frames start from); web links belong to the
// system browser; everything else is refused. Pure string work, any thread.
#pragma once

#include <string_view>

namespace zelmo {

enum class NavigationVerdict {
  allow,     // the page itself, or about:blank / about:srcdoc
  external,  // an http or https address: hand it to the browser
  refuse,    // anything else (other local files, data:, javascript:, ...)
};

// `page_uri` is the page's own file URL; the same URL with a query or a
// fragment still counts as the page.
NavigationVerdict judge_navigation(std::string_view uri, std::string_view page_uri);

}  // namespace zelmo
