// The FAQ's Markdown form: decoding any Japanese text file, reading entries
// from Markdown (one "## " heading per question, an optional category line,
// then the answer) and writing them back so that they read in again. Pure
// functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

struct FaqEntry {
  std::string question;
  std::string category;
  std::string answer;
  bool operator==(const FaqEntry&) const = default;
};

// UTF-8 (a byte-order mark dropped), else code page 932, else EUC-JP, else
// UTF-8 with each bad sequence as U+FFFD. Never fails.
std::string decode_bytes(std::string_view bytes);

// The entries of a Markdown text, in file order; entries without a question
// are dropped.
std::vector<FaqEntry> parse_md(std::string_view text);

// The Markdown text of the entries under the title "# {title}"; an empty
// title is "FAQ（{app}）", or "FAQ" when `app` is empty.
std::string to_md(const std::vector<FaqEntry>& entries, std::string_view title,
                  std::string_view app);

}  // namespace zelmo
