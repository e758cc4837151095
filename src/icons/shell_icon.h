// The icons of the file list, as the desktop's shell shows them: an item's own
// icon (`shell_icon`, shortcuts and links with the arrow) and a file type's
// icon by extension (`ext_icon`, no file touched), each answered as a PNG data
// URL, "" when none could be made. Answers are kept for the life of the
// program: items by (path, modification time, size), types by (extension as
// sent, size); failures are kept too, so a failing icon is tried once.
// Any thread: the caches are guarded by one lock and the extraction by
// another, so only one icon is extracted at a time in the whole program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "common/app_context.h"

namespace zelmo {

// Icon sides in pixels: the list's icons, and those for screens at twice the
// density.
inline constexpr int ICON_SIZE = 32;
inline constexpr int ICON_SIZE_HIDPI = 64;

// The side a caller asked for: 64 stays, anything else is 32.
int icon_size(long long asked);

// The file attributes a type icon is extracted with.
inline constexpr std::uint32_t ICON_ATTRIBUTE_DIRECTORY = 16;
inline constexpr std::uint32_t ICON_ATTRIBUTE_NORMAL = 128;

// Why an icon could not be made; logged by kind and text.
class IconError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of a failure's kind for the log ("IconError", "system_error"…).
std::string icon_error_kind(const std::exception& e);

// Turns (path, file attributes or none, side) into an icon answer; raises on
// failure. With attributes the path is made up and only its name counts.
using IconExtractor = std::function<std::string(const std::string& path,
                                                std::optional<std::uint32_t> attributes, int size)>;

// The two caches and what fills them. The program has one (below); tests
// make their own around the real extraction or a failing one.
class IconCaches {
 public:
  explicit IconCaches(IconExtractor extract);

  // The item's icon. Its modification time is read first: when that fails
  // (the item is gone) the answer is "" and nothing is cached.
  std::string item(const AppContext& ctx, const std::string& path, int size);
  // The type's icon: "/" a folder, "" a file without extension.
  std::string type(const AppContext& ctx, const std::string& ext, int size);

  // Whether any answer for `path` at `size` is kept.
  bool holds_item(const std::string& path, int size) const;

 private:
  IconExtractor extract_;
  mutable std::mutex ICON_LOCK;
  // (path key, modification time in ns, side) → answer.
  std::map<std::tuple<std::string, std::int64_t, int>, std::string> ICON_CACHE;
  // (extension as sent, side) → answer.
  std::map<std::pair<std::string, int>, std::string> EXT_ICONS;
};

// The program's caches around `_shell_icon`.
IconCaches& program_icons();

std::string shell_icon(const AppContext& ctx, const std::string& path, int size = ICON_SIZE);
std::string ext_icon(const AppContext& ctx, const std::string& ext, int size = ICON_SIZE);

// One extraction under the program-wide extraction lock.
std::string _shell_icon(const std::string& path, std::optional<std::uint32_t> attributes, int size);

// The platform's extraction (shell_icon_linux.cpp, shell_icon_win.cpp);
// callers hold the extraction lock.
std::string extract_shell_icon(const std::string& path, std::optional<std::uint32_t> attributes,
                               int size);

}  // namespace zelmo
