// Names of context-menu entries as the settings and the page write them:
// the normal form that ignores accelerator marks, ellipses, case and the
// blanks around ">", and matching with "*" as a wildcard.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo {

// Each level of an entry path (split at ">") without "&", trimmed, without a
// trailing one-character mark "(X)", without "..." and "…", trimmed again and
// lower-cased; the levels joined by ">" with no blanks. Since "&" goes before
// the ellipses, "開く(&O)..." becomes "開く(o)": its mark stays.
std::string norm(std::string_view text);

// True when the entry path `item_path` is the wanted entry `want`: equal after
// norm, or, when the normalised want holds "*", covered whole by it with every
// "*" standing for any run of characters (">" included).
bool match(std::string_view item_path, std::string_view want);

// Whole-text wildcard match by code point: "*" stands for any run of
// characters and, when `any_one` is set, "?" for exactly one.
bool wildcard_match(std::u32string_view pattern, std::u32string_view text, bool any_one);

}  // namespace zelmo
