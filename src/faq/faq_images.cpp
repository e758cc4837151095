/*
 * Resolves the picture references in FAQ answers to files, reads those as data URLs and rewrites
 * the references in place. map_images copies fenced lines as they are and passes the stretches
 * between them to map_stretch, which steps over code spans and runs replace_pictures once for
 * Markdown pictures and once for img tags. embed_images and adopt_images supply the callback: it
 * finds the file through local_file, reads it through image_data and answers "" to leave a
 * reference alone. No state is kept between calls.
 */
#include "faq/faq_images.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/base64.h"
#include "common/environment.h"
#include "common/error_text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"

namespace zelmo::faq {
namespace {

namespace fs = std::filesystem;

// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ascii_lower(s.substr(0, prefix.size())) == prefix;
}

// Expects the extension in lower case with its dot. The type follows from the name alone, and null
// makes image_data refuse the file.
const char* media_type(const std::string& ext) {
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  return nullptr;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// Bytes from 0x80 up belong to non-ASCII UTF-8 characters and count as word characters. The cast
// is needed because isalnum is undefined for negative char values.
bool is_word(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// ![alt](source =size) at `i`: the source's place, or false.
bool markdown_picture(std::string_view s, std::size_t i, std::size_t& from, std::size_t& to,
                      std::size_t& end) {
  if (s.substr(i, 2) != "![") return false;
  std::size_t k = s.find(']', i + 2);
  if (k == std::string_view::npos || k + 1 >= s.size() || s[k + 1] != '(') return false;
  k += 2;
  while (k < s.size() && is_space(s[k])) ++k;
  // The source ends at the first blank or ")", so a path with a space in it is no match unless a
  // size note follows the blank.
  from = k;
  while (k < s.size() && s[k] != ')' && !is_space(s[k])) ++k;
  if (k == from) return false;
  to = k;
  std::size_t j = k;
  while (j < s.size() && is_space(s[j])) ++j;
  // In "![大](b.png =200x)" the blank and "=" mark a size note: from and to enclose b.png alone,
  // while end lies behind the ")". A quoted title after the blank is not accepted and falls
  // through to false.
  if (j > k && j < s.size() && s[j] == '=') {
    const std::size_t close = s.find(')', j);
    if (close == std::string_view::npos) return false;
    end = close + 1;
    return true;
  }
  if (j < s.size() && s[j] == ')') {
    end = j + 1;
    return true;
  }
  return false;
}

// <img … src="source"> at `i`: the source's place, or false.
bool html_picture(std::string_view s, std::size_t i, std::size_t& from, std::size_t& to,
                  std::size_t& end) {
  if (!starts_with_nocase(s.substr(i), "<img")) return false;
  if (i > 0 && is_word(s[i - 1])) return false;
  // The name must end here, so "<imgx" is not a picture.
  if (i + 4 < s.size() && is_word(s[i + 4])) return false;
  for (std::size_t k = i + 4; k < s.size() && s[k] != '>'; ++k) {
    // "src" has to start a word. Right after "<img" the preceding "g" already rules it out, so at
    // least one separator is needed.
    if (!starts_with_nocase(s.substr(k), "src") || is_word(s[k - 1])) continue;
    std::size_t j = k + 3;
    while (j < s.size() && is_space(s[j])) ++j;
    if (j >= s.size() || s[j] != '=') continue;
    ++j;
    while (j < s.size() && is_space(s[j])) ++j;
    char quote = 0;
    if (j < s.size() && (s[j] == '"' || s[j] == '\'')) quote = s[j++];
    const std::size_t start = j;
    while (j < s.size() && s[j] != '"' && s[j] != '\'' && s[j] != '>' && !is_space(s[j])) ++j;
    if (j == start) continue;
    if (quote) {
      // The value must stop at the quote that opened it. If a blank or another mark stops it
      // first, the search goes on for a later src in the same tag.
      if (j >= s.size() || s[j] != quote) continue;
      end = j + 1;
    } else {
      end = j;
    }
    from = start;
    to = j;
    return true;
  }
  return false;
}

using Matcher = bool (*)(std::string_view, std::size_t, std::size_t&, std::size_t&, std::size_t&);

// `i` is where matching goes on and `copied` is the first byte not yet written. For "![a](x.png)"
// the source is bytes 5 to 10: "![a](" is appended, then the replacement, and the final append
// adds ")". `match` must set end beyond `i`, or the loop would not advance.
std::string replace_pictures(std::string_view s, Matcher match,
                             const std::function<std::string(const std::string&)>& replace) {
  std::string out;
  std::size_t i = 0, copied = 0;
  while (i < s.size()) {
    std::size_t from = 0, to = 0, end = 0;
    if (!match(s, i, from, to, end)) {
      ++i;
      continue;
    }
    const std::string source(s.substr(from, to - from));
    const std::string with = replace(source);
    // When nothing changes, copied stays behind, and the untouched text goes out with the next
    // append.
    if (!with.empty() && with != source) {
      out.append(s.substr(copied, from - copied));
      out += with;
      copied = to;
    }
    i = end;
  }
  out.append(s.substr(copied));
  return out;
}

// A stretch outside fences: code spans stay, the rest has its pictures mapped.
std::string map_stretch(std::string_view s,
                        const std::function<std::string(const std::string&)>& replace) {
  std::string out;
  std::size_t piece = 0;
  // The img pass runs over the result of the Markdown pass, so within one piece the callback sees
  // all Markdown sources before any img source.
  auto flush = [&](std::size_t upto) {
    std::string text = replace_pictures(s.substr(piece, upto - piece), markdown_picture, replace);
    out += replace_pictures(text, html_picture, replace);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '`') continue;
    // The longest opening run first, then shorter ones, as a backtracking
    // matcher of (`+)[^`\n]*?\1 would try them.
    std::size_t run = 0;
    while (i + run < s.size() && s[i + run] == '`') ++run;
    // For "``h ` ![z](h.png)``", two backticks find no partner, since the text stops at the single
    // one. With n = 1 the opening pair is an empty span of its own. The next backtick then pairs
    // with the first of the closing two, which keeps h.png inside code. A newline ends the
    // attempt, so spans do not cross lines.
    for (std::size_t n = run; n >= 1; --n) {
      std::size_t k = i + n;
      while (k < s.size() && s[k] != '`' && s[k] != '\n') ++k;
      if (s.substr(k, n) == std::string_view(std::string(n, '`'))) {
        flush(i);
        out.append(s.substr(i, k + n - i));
        piece = k + n;
        // The loop's own ++i then lands on piece, the first character after the span.
        i = piece - 1;
        break;
      }
    }
  }
  flush(s.size());
  return out;
}

// Leading blanks of any length are allowed, and backtick and tilde fences are not told apart:
// either kind closes the other in map_images.
bool is_fence(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  return line.substr(i, 3) == "```" || line.substr(i, 3) == "~~~";
}

}  // namespace

std::string path_from_url_with(std::string_view text_in, PathStyle style, const std::string& home) {
  const std::string text = trim(text_in);
  if (text.empty()) return "";
  // Without "file:" the text is a plain path: "~" and environment references are expanded, but
  // percent escapes are not decoded. For a URL it is the other way round.
  if (!starts_with_nocase(text, "file:")) {
    std::string s = text;
    // Only "~" alone or before a separator means the home folder; a name such as "~old.png" stays
    // as it is.
    if (s[0] == '~' && !home.empty() && (s.size() == 1 || s[1] == '/' || s[1] == '\\'))
      s = home + s.substr(1);
    return normal_form(expand_variables(s), style);
  }
  std::string rest = text.substr(5);
  // The query and fragment are cut before decoding, so an escaped %23 or %3F remains part of the
  // file name.
  const std::size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  std::string host;
  if (rest.substr(0, 2) == "//") {
    const std::size_t slash = rest.find('/', 2);
    host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    rest = slash == std::string::npos ? "" : rest.substr(slash);
  }
  std::string path = percent_decode(rest);
  if (!host.empty()) return normal_form("//" + host + path, style);
  // "/C:/Docs" loses the slash the URL form puts before a drive letter.
  if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
      path[2] == ':')
    path = path.substr(1);
  return normal_form(path, style);
}

std::string path_from_url(std::string_view text) {
  return path_from_url_with(text, NATIVE_PATH_STYLE, profile_folder());
}

// The checks run from cheap to costly: existence, extension, size, then reading. An oversized file
// is refused without being loaded, and each failure comes back as a message.
json image_data(std::string_view source) {
  const std::string path = path_from_url(source);
  const fs::path file = path_from_utf8(path);
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(file, ec))
    return {{"ok", false},
            {"message", "画像が見つかりません: " + (path.empty() ? std::string(source) : path)}};
  const std::string ext = ascii_lower(path_to_utf8(file.extension()));
  const char* type = media_type(ext);
  if (!type) return {{"ok", false}, {"message", "画像として扱えない拡張子です: " + ext}};
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return {{"ok", false}, {"message", "画像を読めません: " + system_error_text(ec)}};
  // A file of exactly IMAGE_MAX bytes still passes.
  if (size > IMAGE_MAX) {
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(size) / 1048576.0);
    return {{"ok", false}, {"message", "画像が大きすぎます（" + std::string(mb) + "MB）: " + path}};
  }
  std::optional<std::string> bytes;
  try {
    bytes = read_file(file);
  } catch (const std::exception& e) {
    return {{"ok", false}, {"message", std::string("画像を読めません: ") + e.what()}};
  }
  if (!bytes) return {{"ok", false}, {"message", "画像を読めません: " + path}};
  return {{"ok", true}, {"path", path}, {"data", data_url(type, *bytes)}};
}

std::string map_images(std::string_view text,
                       const std::function<std::string(const std::string&)>& replace) {
  std::vector<std::string_view> lines;
  // A text ending in a newline yields one more, empty line. That line is what restores the final
  // newline when the parts are joined again.
  for (std::size_t start = 0;;) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  std::string out;
  std::string stretch;
  bool in_stretch = false;
  bool fenced = false;
  bool first = true;
  // The newline goes before every piece but the first, so the line breaks come out as they went
  // in.
  auto put = [&](std::string_view piece) {
    if (!first) out += '\n';
    out += piece;
    first = false;
  };
  auto flush = [&] {
    // in_stretch is kept apart from the text because a stretch made of one blank line is an empty
    // string and still has to be written.
    if (in_stretch) put(map_stretch(stretch, replace));
    stretch.clear();
    in_stretch = false;
  };
  for (std::string_view line : lines) {
    if (fenced || is_fence(line)) {
      flush();
      put(line);
      // Only a fence line toggles the state. A fence left open therefore protects everything to
      // the end of the text.
      if (is_fence(line)) fenced = !fenced;
      continue;
    }
    if (in_stretch) stretch += '\n';
    stretch += line;
    in_stretch = true;
  }
  flush();
  return out;
}

// Counting data: as remote keeps pictures that are already embedded from being touched again.
bool is_remote(std::string_view source) {
  for (const char* p : {"data:", "http:", "https:", "mailto:"})
    if (starts_with_nocase(source, p)) return true;
  return false;
}

// Windows and POSIX forms are both recognised on every platform. "C:x.png" is not absolute, as the
// drive must be followed by a separator.
bool is_abs(std::string_view s) {
  if (starts_with_nocase(s, "file:")) return true;
  if (s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
      (s[2] == '\\' || s[2] == '/'))
    return true;
  return s.substr(0, 2) == "\\\\" || s.substr(0, 1) == "/";
}

std::string local_file(std::string_view source, const std::string& base) {
  if (is_remote(source)) return "";
  if (is_abs(source)) return path_from_url(source);
  std::string s(source);
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.substr(0, 2) == "./") s = s.substr(2);
  // Without "file:" in front, path_from_url expands references such as %NAME% here; it does not
  // decode percent escapes.
  if (s.find('%') != std::string::npos) s = path_from_url(s);
  return normal_form(join_path(base, s, NATIVE_PATH_STYLE), NATIVE_PATH_STYLE);
}

std::string embed_images(std::string_view answer, const std::string& folder) {
  return map_images(answer, [&folder](const std::string& source) -> std::string {
    const std::string file = local_file(source, folder);
    std::error_code ec;
    // Sources that are remote, missing or refused by image_data keep their reference, so one bad
    // picture does not stop an export.
    if (file.empty() || !fs::exists(path_from_utf8(file), ec)) return "";
    const json picture = image_data(file);
    return picture["ok"] == true ? picture["data"].get<std::string>() : "";
  });
}

std::string adopt_images(std::string_view answer, const std::string& md_folder,
                         const std::string& image_folder) {
  return map_images(answer, [&](const std::string& source) -> std::string {
    if (is_remote(source) || is_abs(source)) return "";
    std::error_code ec;
    // The store's folder is asked first: a picture it already has under this path stays a
    // reference, even if the Markdown file's folder holds one too.
    if (fs::exists(path_from_utf8(local_file(source, image_folder)), ec)) return "";
    const std::string file = local_file(source, md_folder);
    if (!fs::exists(path_from_utf8(file), ec)) return "";
    const json picture = image_data(file);
    return picture["ok"] == true ? picture["data"].get<std::string>() : "";
  });
}

}  // namespace zelmo::faq
