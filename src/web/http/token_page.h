// The page a browser gets when it opens the loopback server without the
// token: a short Japanese note that says to open the address the program
// printed when it started. Constant data; safe from any thread.
#pragma once

#include <string_view>

namespace zelmo {

// Whether a refused request is a browser opening the page itself (the
// calls and the event stream keep their JSON answers, which the page reads).
bool wants_token_page(std::string_view method, std::string_view path);

// The note, as a whole HTML document in UTF-8. It never holds the token.
extern const std::string_view TOKEN_PAGE;

}  // namespace zelmo
