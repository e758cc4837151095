#include "app/startup.h"

#include "common/text.h"

namespace zelmo {

LaunchOptions parse_launch_options(const std::vector<std::string>& argv) {
  LaunchOptions out;
  for (const std::string& a : argv) {
    if (a == "--serve") {
      out.serve = true;
    } else if (starts_with(a, "--serve=")) {
      out.serve = true;
      auto port = parse_int(a.substr(8));
      out.port = port && *port > 0 && *port < 65536 ? static_cast<int>(*port) : 0;
    } else {
      out.args.push_back(a);
    }
  }
  return out;
}

std::string last_characters(std::string_view text, size_t n) {
  std::u32string chars = to_utf32(text);
  if (chars.size() <= n) return std::string(text);
  return from_utf32(std::u32string_view(chars).substr(chars.size() - n));
}

}  // namespace zelmo
