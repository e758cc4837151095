// Linux has no shell object that knows shortcuts, so each kind is read here:
// Windows .lnk files by our own reader, Internet shortcuts (.url, their URL
// as written), desktop entries of Type=Link (their URL) or Type=Application
// (the program of their Exec line), and symbolic links (their target, made
// absolute against the link's folder).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/error_text.h"
#include "common/file_io.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/text.h"
#include "files/key_file.h"
#include "files/lnk_target.h"
#include "files/shell_link.h"

namespace zelmo {

namespace {

namespace fs = std::filesystem;

// Why a shortcut gave no target, for the log.
struct Unreadable {
  std::string text;
};

std::string read_whole(const fs::path& file) {
  std::optional<std::string> bytes;
  try {
    bytes = read_file(file);
  } catch (const FileError& e) {
    throw Unreadable{e.what()};
  }
  if (!bytes) throw Unreadable{"ありません: " + path_to_utf8(file)};
  return *bytes;
}

// The program of an Exec line: its first word, where a word in double quotes
// may hold blanks and escapes ", `, $ and \ with a backslash.
std::string exec_program(std::string_view exec) {
  std::size_t i = exec.find_first_not_of(" \t");
  if (i == std::string_view::npos) return "";
  std::string word;
  if (exec[i] != '"') {
    const std::size_t end = exec.find_first_of(" \t", i);
    return std::string(exec.substr(i, end == std::string_view::npos ? end : end - i));
  }
  for (++i; i < exec.size() && exec[i] != '"'; ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
    word += exec[i];
  }
  return word;
}

// A file: address as the path it names; any other address as written.
std::string url_target(const std::string& url) {
  for (std::string_view prefix : {"file://localhost/", "file:///"}) {
    if (starts_with(url, prefix)) return percent_decode("/" + url.substr(prefix.size()));
  }
  return url;
}

std::string desktop_target(const fs::path& file) {
  const KeyFile entry_file = KeyFile::parse(read_whole(file));
  const KeyFile::Group* entry = entry_file.group("Desktop Entry");
  const auto value = [&](std::string_view key) {
    return entry ? KeyFile::value(*entry, key).value_or("") : std::string();
  };
  const std::string type = value("Type"), url = value("URL"), exec = value("Exec");
  if (type == "Link") return url_target(url);
  if (type == "Application") return exec_program(exec);
  throw Unreadable{"リンクでもアプリケーションでもありません: " + path_to_utf8(file)};
}

// The URL= value of the [InternetShortcut] section; section and key names
// are read without case, as Windows reads these settings-style files.
std::string internet_shortcut_target(const fs::path& file) {
  bool in_section = false;
  for (const std::string& raw : split_lines(strip_bom(read_whole(file)))) {
    const std::string line = trim(raw);
    if (starts_with(line, "[")) {
      in_section = ascii_lower(line) == "[internetshortcut]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!in_section || eq == std::string::npos) continue;
    if (ascii_lower(trim(std::string_view(line).substr(0, eq))) == "url")
      return trim(std::string_view(line).substr(eq + 1));
  }
  return "";
}

std::string read_target(const std::string& path) {
  const fs::path file = path_from_utf8(path);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec) throw Unreadable{system_error_text(ec) + ": " + path};
  if (fs::is_symlink(status)) {
    const fs::path target = fs::read_symlink(file, ec);
    if (ec) throw Unreadable{system_error_text(ec) + ": " + path};
    const std::string text = path_to_utf8(target);
    return normal_form(join_path(parent_of(path, PathStyle::posix), text, PathStyle::posix),
                       PathStyle::posix);
  }
  const std::string extension = ascii_lower(path_to_utf8(file.extension()));
  if (extension == ".desktop") return desktop_target(file);
  if (extension == ".url") return internet_shortcut_target(file);
  if (extension == ".lnk") {
    try {
      return shell_link_target(parse_shell_link(read_whole(file)),
                               parent_of(path, PathStyle::posix), PathStyle::posix);
    } catch (const ShellLinkError& e) {
      throw Unreadable{std::string(e.what()) + ": " + path};
    }
  }
  throw Unreadable{"ショートカットではありません: " + path};
}

}  // namespace

bool is_shortcut(const std::string& path) {
  const std::string lower = ascii_lower(path);
  for (std::string_view ext : {".lnk", ".url", ".desktop"})
    if (lower.ends_with(ext)) return true;
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path_from_utf8(path), ec));
}

std::string lnk_target(const AppContext& ctx, const std::string& path) {
  try {
    return read_target(path);
  } catch (const Unreadable& e) {
    ctx.log("[lnk] 読めません: " + e.text);
    return "";
  }
}

std::map<std::string, std::string> lnk_targets(const AppContext& ctx,
                                               const std::vector<std::string>& paths) {
  std::map<std::string, std::string> targets;
  for (const std::string& path : paths) targets[path] = lnk_target(ctx, path);
  return targets;
}

}  // namespace zelmo
