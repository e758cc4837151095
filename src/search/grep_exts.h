// The extension lists of content search: the built-in content and image
// lists, the folders never entered, the parsing of a settings value into a
// list and the test of a file name against one. Pure functions; safe from
// any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace zelmo {

// The content extensions used when the setting is empty, in this order.
extern const std::vector<std::string> GREP_EXTS_DEFAULT;
// The image extensions used when the setting is empty.
extern const std::vector<std::string> GREP_IMAGE_DEFAULT;
// Folders never entered, compared by exact name.
extern const std::vector<std::string> GREP_SKIP_DIRS;

// A settings value as a list: pieces split at runs of white space, ",", ";",
// "、" and "，"; each trimmed of blanks, then of double quotes, then of single
// quotes around it, then of leading "*"; lower-cased; a missing leading "."
// added; empty pieces dropped; of a repeated extension the first kept.
std::vector<std::string> parse_exts(std::string_view value);

// The parsed `grep_exts` setting, or GREP_EXTS_DEFAULT when it gives nothing.
std::vector<std::string> grep_exts(const Settings& settings);
// The parsed `grep_image_exts` setting, or GREP_IMAGE_DEFAULT.
std::vector<std::string> grep_image_exts(const Settings& settings);

// The name lower-cased for the extension test (ASCII names without a detour
// through the Unicode tables).
std::string lower_name(std::string_view name);

// Whether `lower` (an already lower-cased name or path) ends with one of `exts`.
bool matches_ext(std::string_view lower, const std::vector<std::string>& exts);

}  // namespace zelmo
