/*
 * Reads key-file text line by line into groups of raw values, then interprets a value only when it
 * is asked for. Parsing leaves escapes alone because their meaning depends on the reader: a list
 * must tell "\;" from a separator before the other escapes are undone, while a single value is
 * unescaped whole. Callers parse first, look up a group, check it for null and pass it to the
 * static readers.
 */
#include "files/key_file.h"

#include "common/text.h"

namespace zelmo {
namespace {

// Escapes undone; an unknown escape keeps its backslash, as GLib reads it.
std::string unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

// Leading and trailing blanks and tabs only: a value may hold any other
// white space on purpose.
std::string_view strip(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return goes only at the end, so lines ending in CR LF read like those ending in
  // LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

KeyFile KeyFile::parse(std::string_view text) {
  KeyFile file;
  text = strip_bom(text);
  // Points into groups_, a std::map whose elements stay put as others are added. A repeated header
  // finds the same group again and adds to it.
  Group* current = nullptr;
  std::size_t at = 0;
  // A last line without a newline sets `at` to size + 1, which ends the loop. After a final
  // newline one more, empty line is read and skipped.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = strip(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A broken header ends the previous group: its keys would be guesses.
      current = close == std::string_view::npos
                    ? nullptr
                    : &file.groups_[std::string(line.substr(1, close - 1))];
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    const std::string_view key = strip(line.substr(0, eq));
    if (key.empty()) continue;
    // A repeated key keeps its first value: a later copy is a mistake.
    current->emplace(std::string(key), std::string(strip(line.substr(eq + 1))));
  }
  return file;
}

// The pointer is valid only while this KeyFile lives; null means no such group.
const KeyFile::Group* KeyFile::group(std::string_view name) const {
  const auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : &it->second;
}

std::optional<std::string> KeyFile::value(const Group& g, std::string_view key) {
  const auto it = g.find(key);
  if (it == g.end()) return std::nullopt;
  return unescape(it->second);
}

std::optional<std::string> KeyFile::localized(const Group& g, std::string_view key) {
  // A localized key that is present but empty still wins over the plain one.
  for (const char* locale : {"[ja_JP]", "[ja]", ""})
    if (auto v = value(g, std::string(key) + locale)) return v;
  return std::nullopt;
}

std::vector<std::string> KeyFile::list(const Group& g, std::string_view key) {
  std::vector<std::string> out;
  const auto it = g.find(key);
  if (it == g.end()) return out;
  const std::string& raw = it->second;
  std::string part;
  // The extra step at i == raw.size() acts as a closing separator, so the last part needs no ";"
  // after it.
  for (std::size_t i = 0; i <= raw.size(); ++i) {
    if (i < raw.size() && raw[i] == '\\' && i + 1 < raw.size()) {
      // "\;" is a semicolon inside a part; other escapes wait for unescape.
      if (raw[i + 1] == ';') {
        part += ';';
      } else {
        part += raw[i];
        part += raw[i + 1];
      }
      ++i;
      continue;
    }
    if (i == raw.size() || raw[i] == ';') {
      // Stripping comes before unescaping, so a blank written as \s at the edge of a part
      // survives.
      std::string item = unescape(strip(part));
      if (!item.empty()) out.push_back(std::move(item));
      part.clear();
      continue;
    }
    part += raw[i];
  }
  return out;
}

bool KeyFile::boolean(const Group& g, std::string_view key, bool fallback) {
  const std::optional<std::string> v = value(g, key);
  if (!v) return fallback;
  // Case and surrounding white space do not matter: " TRUE" is true, while "yes" gives the
  // fallback.
  const std::string word = ascii_lower(trim(*v));
  if (word == "true" || word == "1") return true;
  if (word == "false" || word == "0") return false;
  return fallback;
}

}  // namespace zelmo
