/*
 * Looks up single values in an INI-style settings file and turns them into a switch and a scale
 * factor. The bytes are decoded to UTF-8, parsed as a whole into sections and keys, and only then
 * searched, so a fault anywhere in the file hides every value in it. Each failure on the way, from
 * reading to parsing, becomes an empty optional, which the value functions map to their defaults:
 * on, and 1.0. Nothing is cached or shared between calls.
 */
#include "ocr/ocr_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/file_io.h"
#include "common/text.h"

namespace zelmo {
namespace {

using Section = std::map<std::string, std::string, std::less<>>;
using Sections = std::map<std::string, Section, std::less<>>;

size_t indent_of(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

// Lines at CR LF, LF or CR, as a text-mode read sees them.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the text, which must outlive them. CR LF counts as one break, and a final
  // break adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// The whole file under the strict rules; nothing at the first doubt.
std::optional<Sections> parse_strict(std::string_view text) {
  Sections sections;
  Section* current = nullptr;
  // Points into a map node, like current; std::map does not move its nodes, so both stay valid
  // while entries are added.
  std::string* value = nullptr;  // the value that deeper-indented lines continue
  size_t key_indent = 0;
  size_t blank_run = 0;  // blank lines inside a value, kept only when it continues
  for (std::string_view raw : lines_of(text)) {
    const std::string line = trim(raw);
    const size_t indent = indent_of(raw);
    if (line.empty()) {
      if (value) ++blank_run;
      continue;
    }
    // A comment line leaves value and blank_run alone, so a value can continue after it.
    if (line.front() == '#' || line.front() == ';') continue;
    if (value && indent > key_indent) {
      // One break for the new line plus one for each blank line held back: "k = a", a blank line
      // and an indented "b" give "a\n\nb". Trailing blank lines are not added.
      value->append(blank_run + 1, '\n');
      value->append(line);
      blank_run = 0;
      continue;
    }
    value = nullptr;
    blank_run = 0;
    // The last bracket closes the name, so "[a]b]" is the section "a]b". With "[]" the position is
    // 1, which fails the test below, and the line is treated as a key.
    const size_t close = line.rfind(']');
    if (line.front() == '[' && close != std::string::npos && close >= 2) {
      auto [it, added] = sections.try_emplace(line.substr(1, close - 1));
      if (!added) return std::nullopt;  // a repeated section
      current = &it->second;
      continue;
    }
    if (!current) return std::nullopt;  // a key before any section
    // The first of either sign splits the line, so "a=b:c" has the key "a" and the value "b:c".
    const size_t sep = line.find_first_of("=:");
    if (sep == std::string::npos) return std::nullopt;
    std::string key = trim(std::string_view(line).substr(0, sep));
    if (key.empty()) return std::nullopt;
    auto [it, added] =
        current->try_emplace(std::move(key), trim(std::string_view(line).substr(sep + 1)));
    if (!added) return std::nullopt;  // a repeated key
    value = &it->second;
    key_indent = indent;
  }
  return sections;
}

std::optional<std::string> decode(std::string_view bytes) {
  // UTF-8 is tried first because its strict form rejects most CP932 Japanese text, while the
  // reverse test would be far less telling.
  if (auto utf8 = utf8_strict(strip_bom(bytes))) return utf8;
  return decode_cp932_strict(bytes);
}

}  // namespace

std::optional<std::string> ocr_setting_in(std::string_view bytes, std::string_view key,
                                          std::string_view alt_key) {
  const std::optional<std::string> text = decode(bytes);
  if (!text) return std::nullopt;
  const std::optional<Sections> sections = parse_strict(*text);
  if (!sections) return std::nullopt;
  // The section outranks the key name: alt_key in [settings] wins over key in [設定]. An empty value
  // counts as found and ends the search.
  for (std::string_view name : {std::string_view("settings"), std::string_view("設定")}) {
    auto section = sections->find(name);
    if (section == sections->end()) continue;
    for (std::string_view k : {key, alt_key}) {
      auto it = section->second.find(k);
      if (it != section->second.end()) return it->second;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ocr_setting(const std::filesystem::path& ini, std::string_view key,
                                       std::string_view alt_key) {
  std::optional<std::string> bytes;
  try {
    bytes = read_file(ini);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  return ocr_setting_in(*bytes, key, alt_key);
}

bool ocr_english_value(const std::optional<std::string>& value) {
  if (!value) return true;
  const std::string word = to_lower(trim(*value));
  for (std::string_view no : {"いいえ", "no", "false", "off", "0", "しない"})
    if (word == no) return false;
  return true;
}

double ocr_scale_value(const std::optional<std::string>& value) {
  if (!value) return 1.0;
  std::string text = trim(*value);
  if (text.empty()) return 1.0;
  // Full-width digits are digits here too.
  for (char32_t d = 0; d < 10; ++d) {
    // Only digits are mapped: "２.5" becomes 2.5, but a full-width point stays and the value falls
    // back to 1.0.
    std::string wide;
    append_utf8(wide, U'０' + d);
    text = replace_all(text, wide, std::string(1, static_cast<char>('0' + d)));
  }
  std::string_view digits = text;
  // std::from_chars accepts a minus sign but no plus sign.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole text must be a number, so "2x" gives 1.0. NaN is caught here because clamp would let
  // it through; "inf" becomes 4.0, while "1e999" is out of range and gives 1.0.
  if (ec != std::errc() || end != digits.data() + digits.size() || std::isnan(number)) return 1.0;
  return std::clamp(number, 1.0, 4.0);
}

bool ocr_english_setting(const std::filesystem::path& ini) {
  return ocr_english_value(ocr_setting(ini, "ocr_english", "OCR英語"));
}

double ocr_scale_setting(const std::filesystem::path& ini) {
  return ocr_scale_value(ocr_setting(ini, "ocr_scale", "OCR拡大率"));
}

}  // namespace zelmo
