#include "common/log.h"

#include "common/clock.h"
#include "common/file_io.h"
#include "common/text.h"

namespace zelmo {

std::string format_log_entry(std::string_view stamp, std::string_view message) {
  std::string text = trim_right(utf8_lenient(message));
  std::string out;
  out.reserve(stamp.size() + text.size() + 8);
  out.append(stamp);
  out.push_back(' ');
  // Inner line breaks stay; each (LF, CR LF or a lone CR) becomes one CR LF.
  // A lone CR left as it is would leave a line in the file without its CR LF.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      out.append("\r\n");
    } else {
      out.push_back(c);
    }
  }
  out.append("\r\n");
  return out;
}

void write_log(const std::filesystem::path& log_file, std::string_view message) noexcept {
  try {
    append_whole(log_file, format_log_entry(local_time_text("%Y-%m-%d %H:%M:%S"), message));
  } catch (...) {
    // The log stays silent about itself.
  }
}

}  // namespace zelmo
