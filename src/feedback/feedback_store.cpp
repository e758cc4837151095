/*
 * Turns one report into a folder on disk and keeps the number of such folders bounded. store_copy
 * drives the work: it writes the text first, then passes each picture record through
 * _decode_image, which cleans the name, strips the data URL prefix and decodes the Base64, and
 * last it calls _prune. Expected failures become notes in the result, so a bad picture doesn't
 * lose the report. Folder names tie the parts together: the stamp and kind that store_copy joins
 * are the pattern _prune later recognises and sorts by. app_folder_name stands apart and only
 * builds a folder name.
 */
#include "feedback/feedback_store.h"

#include <algorithm>
#include <system_error>

#include "common/file_io.h"
#include "common/text.h"
#include "feedback/feedback_compose.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;

// Works on whole code points, so callers convert from UTF-8 first. Dots and blanks pass; callers
// that mind them trim separately.
bool is_refused_in_names(char32_t c) {
  return c < 0x20 || c == 0x7F || c == U'\\' || c == U'/' || c == U':' || c == U'*' || c == U'?' ||
         c == U'<' || c == U'>' || c == U'|' || c == U'"';
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// `chars` is a set, not a prefix: any mix of its characters goes from both ends. Text made only of
// them gives an empty string.
std::string trim_chars(std::string_view s, std::string_view chars) {
  std::size_t a = s.find_first_not_of(chars);
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(chars);
  return std::string(s.substr(a, b - a + 1));
}

// Only the fallback when neither the record nor its data URL states a type; an unknown extension
// counts as PNG.
std::string mime_of_name(std::string_view name) {
  std::string lower = ascii_lower(name);
  if (ends_with(lower, ".jpg") || ends_with(lower, ".jpeg")) return "image/jpeg";
  if (ends_with(lower, ".gif")) return "image/gif";
  if (ends_with(lower, ".bmp")) return "image/bmp";
  if (ends_with(lower, ".webp")) return "image/webp";
  return "image/png";
}

// Pads so that file names sort in form order up to 99: 3 gives "03", while 100 stays "100".
std::string two_digits(std::size_t i) {
  std::string n = std::to_string(i);
  return n.size() < 2 ? "0" + n : n;
}

// Decides what _prune may delete, so it must match the names store_copy makes: eight digits, "_",
// six digits, "_" and at least one byte of kind. That makes 17 bytes the minimum, as in
// "20261102_123559_x".
bool is_copy_folder_name(const std::string& name) {
  if (name.size() < 17 || name[8] != '_' || name[15] != '_') return false;
  for (std::size_t i = 0; i < 15; ++i) {
    if (i == 8) continue;
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  std::string clean;
  std::size_t fill = 0;
  for (char c : text) {
    if (c == '=') {
      ++fill;
    } else if (base64_value(c) >= 0) {
      // A character of the alphabet after the fill means the fill was not at
      // the end.
      if (fill > 0) return std::nullopt;
      clean += c;
    }
  }
  // Characters and fill together must make whole groups of four: "aGVsbG8=" has 7 + 1 and passes,
  // "aGVsbG8" has 7 and fails. Empty text passes and decodes to no bytes.
  if (fill > 2 || (clean.size() + fill) % 4 != 0) return std::nullopt;
  if (clean.size() % 4 == 1) return std::nullopt;
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : clean) {
    // Each character adds six bits and a byte leaves once eight are waiting. For "aGk", 26 and 6
    // make 1670, and 1670 >> 4 is 104, "h"; adding 36 gives "i" with two bits left over, which are
    // dropped. Older bits shifted out of the unsigned buffer have already been written.
    buffer = (buffer << 6) | static_cast<unsigned>(base64_value(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

std::string safe_file_name(std::string_view name) {
  std::string out;
  bool in_run = false;
  for (char32_t c : to_utf32(name)) {
    if (is_refused_in_names(c)) {
      // Only refused characters form a run, so "b::c" becomes "b_c", but an underscore already in
      // the name is kept beside the new one: "a_:b" gives "a__b".
      if (!in_run) out += '_';
      in_run = true;
      continue;
    }
    in_run = false;
    append_utf8(out, c);
  }
  return out;
}

std::optional<DecodedImage> _decode_image(const json& record) {
  DecodedImage image;
  image.name = safe_file_name(payload_text(record, "name"));
  if (image.name.empty()) image.name = "image.png";
  std::string data;
  if (record.is_object() && record.contains("data") && record["data"].is_string()) {
    data = record["data"].get<std::string>();
  }
  std::string mime = payload_text(record, "mime");
  std::string_view encoded = data;
  if (starts_with(data, "data:")) {
    std::size_t marker = data.find(";base64,");
    if (marker != std::string::npos) {
      // In "data:image/gif;base64,aGk=" the marker is at 14, so the type is the 9 characters from
      // 5 and the data starts at 22. A type given in the record itself wins.
      if (mime.empty()) mime = data.substr(5, marker - 5);
      // `encoded` is a view into `data`, which must stay unchanged until the decoding is done.
      encoded = std::string_view(data).substr(marker + 8);
    }
  }
  auto bytes = decode_base64(encoded);
  if (!bytes) return std::nullopt;
  image.bytes = std::move(*bytes);
  image.mime = mime.empty() ? mime_of_name(image.name) : mime;
  return image;
}

// Prefers an ASCII name and falls back to the native one. Each byte of a non-ASCII character fails
// the test, so "ゼルモ Pro" becomes "_Pro" and then "Pro", while "ゼルモ" shrinks to nothing and is kept
// in its own script.
std::string app_folder_name(std::string_view app) {
  std::string ascii;
  bool in_run = false;
  for (char c : app) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '.' || c == '-';
    if (keep) {
      ascii += c;
      in_run = false;
    } else if (!in_run) {
      ascii += '_';
      in_run = true;
    }
  }
  ascii = trim_chars(ascii, "_");
  bool has_alnum = std::any_of(ascii.begin(), ascii.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  // A name of only dots and dashes would make a folder named ".." or ".".
  if (has_alnum) return ascii;
  std::string native = trim_chars(safe_file_name(app), " ._");
  return native.empty() ? "app" : native;
}

StoreResult store_copy(const fs::path& save_dir, const json& payload, std::string_view subject,
                       std::string_view body, std::string_view stamp) {
  StoreResult result;
  std::string kind;
  for (char32_t c : to_utf32(payload_text(payload, "kind"))) {
    // Dropped here rather than replaced by "_", so " 不 具/合?" gives "不具合".
    if (is_refused_in_names(c) || is_blank_code_point(c)) continue;
    append_utf8(kind, c);
  }
  if (kind.empty()) kind = "報告";
  fs::path folder = save_dir / path_from_utf8(std::string(stamp) + "_" + kind);
  try {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) throw FileError(ec.message(), false);
    write_file_atomic(folder / path_from_utf8("本文.txt"),
                      crlf(std::string(subject) + "\n\n" + std::string(body)));
  } catch (const std::exception&) {
    result.notes.push_back("控えを残せませんでした");
    return result;
  }
  // Set only once the text file is written, so a non-empty folder tells the caller that the report
  // itself was saved.
  result.folder = folder;

  const json* images = nullptr;
  if (payload.is_object() && payload.contains("images") && payload["images"].is_array()) {
    images = &payload["images"];
  }
  std::uint64_t total = 0;
  std::size_t i = 0;
  for (const json& record : images ? *images : json::array()) {
    // Counts skipped records too, so the numbers in notes and file names match the picture's place
    // in the form.
    ++i;
    auto image = _decode_image(record);
    if (!image) {
      result.notes.push_back("画像 " + std::to_string(i) + " を読み取れませんでした");
      continue;
    }
    if (image->bytes.empty()) continue;
    if (image->bytes.size() > IMAGE_LIMIT) {
      result.notes.push_back(image->name + " は大きすぎるので外しました");
      continue;
    }
    if (total + image->bytes.size() > TOTAL_LIMIT) {
      result.notes.push_back(image->name + " 以降は合計が大きすぎるので外しました");
      // Stops at the first picture that would pass the total, even if a later, smaller one would
      // fit; the note says "以降" for that reason.
      break;
    }
    fs::path path = folder / path_from_utf8(two_digits(i) + "_" + image->name);
    try {
      write_file_atomic(path, image->bytes);
    } catch (const std::exception&) {
      result.notes.push_back(image->name + " を控えに置けませんでした");
      continue;
    }
    // Added after the write, so pictures that were refused or failed to write use none of the
    // total.
    total += image->bytes.size();
    result.images.push_back({path, image->name, image->mime});
  }
  _prune(save_dir);
  return result;
}

void _prune(const fs::path& save_dir, std::size_t keep) {
  std::vector<std::string> copies;
  std::error_code ec;
  fs::directory_iterator it(save_dir, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    std::error_code type_ec;
    // is_directory follows links, so a link to a folder needs its own test to be left out.
    if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
    std::string name = path_to_utf8(it->path().filename());
    if (is_copy_folder_name(name)) copies.push_back(name);
  }
  if (copies.size() <= keep) return;
  // The stamp leads with fixed-width digits, year first, so byte order is also age order.
  std::sort(copies.begin(), copies.end());
  // Written as a sum because `copies.size() - keep` style arithmetic on unsigned values is easy to
  // get wrong. With 31 copies and `keep` 30, only index 0 is removed.
  for (std::size_t k = 0; k + keep < copies.size(); ++k) {
    std::error_code remove_ec;
    fs::remove_all(save_dir / path_from_utf8(copies[k]), remove_ec);
  }
}

}  // namespace zelmo::feedback
