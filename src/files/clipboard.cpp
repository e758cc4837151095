#include "files/clipboard.h"

#include "common/os_names.h"
#include "common/text.h"

namespace zelmo {
namespace {

constexpr std::uint8_t DROPEFFECT_COPY = 1;
constexpr std::uint8_t DROPEFFECT_MOVE = 2;
constexpr std::uint8_t DROPEFFECT_LINK = 4;

// Bytes a file URI's path may carry as they are: the unreserved characters,
// "/" and the sub-delimiters that never change how a URI is split. Blanks,
// "#", "%", "?", ";" and every non-ASCII byte are escaped, so any file name
// survives the trip through another program.
bool plain_in_uri(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~/!$&'()*+,=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_uri_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }

std::string_view trim_uri_line(std::string_view line) {
  while (!line.empty() && is_uri_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_uri_blank(line.back())) line.remove_suffix(1);
  return line;
}

// Calls `fn` for each line of `text` without its line end and outer blanks;
// other programs end lines with LF or CR LF, and some add a closing NUL.
template <typename Fn>
void for_each_line(std::string_view text, Fn fn) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    fn(trim_uri_line(text.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

void add_paths_of_lines(std::string_view text, std::vector<std::string>& out) {
  for_each_line(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;  // uri-list comments
    if (std::optional<std::string> path = path_from_file_uri(line)) out.push_back(std::move(*path));
  });
}

}  // namespace

std::array<std::uint8_t, 4> drop_effect_bytes(std::string_view mode) {
  const std::uint8_t effect = mode == "move"
                                  ? DROPEFFECT_MOVE
                                  : static_cast<std::uint8_t>(DROPEFFECT_COPY | DROPEFFECT_LINK);
  return {effect, 0, 0, 0};
}

std::string mode_from_drop_effect(std::optional<std::uint8_t> first_byte) {
  if (!first_byte) return "copy";
  // Explorer offers "copy or move" (3) for some sources; only a pure move is a cut.
  const bool move = (*first_byte & DROPEFFECT_MOVE) && !(*first_byte & DROPEFFECT_COPY);
  return move ? "move" : "copy";
}

std::optional<std::string> file_uri(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : text_to_os_name(path)) {
    const auto c = static_cast<unsigned char>(ch);
    if (plain_in_uri(c)) {
      uri += ch;
    } else {
      uri += '%';
      uri += HEX[c >> 4];
      uri += HEX[c & 0x0F];
    }
  }
  return uri;
}

std::optional<std::string> path_from_file_uri(std::string_view uri) {
  if (uri.size() < 5 || ascii_lower(uri.substr(0, 5)) != "file:") return std::nullopt;
  std::string_view rest = uri.substr(5);
  if (starts_with(rest, "//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // A file on another host is not a path on this machine.
    const std::string host = ascii_lower(rest.substr(0, slash));
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  // "file:/path" without the empty host is what some KDE programs write.
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  if (rest.find('#') != std::string_view::npos) return std::nullopt;

  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex_digit_value(rest[i + 1]), lo = hex_digit_value(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    // An escaped "/" would make a name look like a folder step; NUL ends a
    // path early. Either way the URI does not name what it seems to.
    if (c == '/' || c == '\0') return std::nullopt;
    path += c;
    i += 2;
  }
  // A name in another encoding reaches the page as text that leads back to it.
  return os_name_to_text(path);
}

std::string uri_list_text(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths)
    if (std::optional<std::string> uri = file_uri(p)) out += *uri + "\r\n";
  return out;
}

std::string gnome_copied_files_text(const std::vector<std::string>& paths, std::string_view mode) {
  // Files/Nautilus writes no newline after the last URI; Thunar and Nemo read it so.
  std::string out = mode == "move" ? "cut" : "copy";
  for (const std::string& p : paths)
    if (std::optional<std::string> uri = file_uri(p)) out += "\n" + *uri;
  return out;
}

std::string kde_cut_selection_text(std::string_view mode) { return mode == "move" ? "1" : "0"; }

std::string paths_text(const std::vector<std::string>& paths) {
  std::string out;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i) out += '\n';
    out += paths[i];
  }
  return out;
}

std::vector<std::string> paths_from_uri_list(std::string_view text) {
  std::vector<std::string> out;
  add_paths_of_lines(text, out);
  return out;
}

std::optional<ClipFiles> clip_from_gnome_copied_files(std::string_view text) {
  const size_t nl = text.find('\n');
  const std::string_view head = trim_uri_line(text.substr(0, nl));
  if (head != "copy" && head != "cut") return std::nullopt;
  ClipFiles out;
  if (nl != std::string_view::npos) add_paths_of_lines(text.substr(nl + 1), out.paths);
  out.mode = head == "cut" && !out.paths.empty() ? "move" : "copy";
  return out;
}

ClipFiles clip_from_uri_list(std::string_view uri_list, std::optional<std::string_view> kde_cut) {
  ClipFiles out;
  out.paths = paths_from_uri_list(uri_list);
  const bool cut = kde_cut && starts_with(trim_uri_line(*kde_cut), "1");
  out.mode = cut && !out.paths.empty() ? "move" : "copy";
  return out;
}

}  // namespace zelmo
