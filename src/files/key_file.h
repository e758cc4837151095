// Desktop-entry files (the freedesktop key-file format) as groups of keys,
// with the value rules every definition reader shares: escapes, lists,
// booleans and the Japanese value of a localized key.
// Pure text; any thread.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// A desktop-entry (key) file: groups of keys, values as written (escapes
// kept), a localized key under its full name ("Name[ja]").
class KeyFile {
 public:
  using Group = std::map<std::string, std::string, std::less<>>;

  static KeyFile parse(std::string_view text);

  const Group* group(std::string_view name) const;

  // The value with the escapes \s \n \t \r \\ undone; nothing when missing.
  static std::optional<std::string> value(const Group& g, std::string_view key);
  // The Japanese value ("Name[ja_JP]", then "Name[ja]") before the plain one.
  static std::optional<std::string> localized(const Group& g, std::string_view key);
  // A list split at ";" (not at "\;"), each part unescaped, empty parts dropped.
  static std::vector<std::string> list(const Group& g, std::string_view key);
  // "true"/"false" (also 1/0); `fallback` when missing or anything else.
  static bool boolean(const Group& g, std::string_view key, bool fallback);

 private:
  std::map<std::string, Group, std::less<>> groups_;
};

}  // namespace zelmo
