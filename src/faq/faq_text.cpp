/*
 * Turns FAQ files into entries and entries back into Markdown. Bytes of unknown encoding have to
 * pass through decode_bytes first, because parse_md compares UTF-8 bytes. parse_md then walks the
 * lines once, collecting an answer until the next heading or the end of the text closes the entry.
 * to_md writes the layout that this walk understands, and nothing is kept between calls.
 */
#include "faq/faq_text.h"

#include "common/cp932.h"
#include "common/euc_jp.h"
#include "common/text.h"

namespace zelmo {
namespace {

// Line ends: CR LF and lone CR become LF.
std::vector<std::string> split_lines(std::string_view text) {
  // There is at least one line, even for empty text, and "a\n" gives "a" and "". The extra empty
  // line does no harm, as finish_answer strips line feeds at the end.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// White space at `i`: its length in bytes, or 0 (ASCII blanks and U+3000).
std::size_t space_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const char c = s[i];
  if (c == ' ' || c == '\t' || c == '\f' || c == '\v') return 1;
  if (s.substr(i, 3) == "\xE3\x80\x80") return 3;
  return 0;
}

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (std::size_t n = space_at(s, i)) i += n;
  return i;
}

// "## question": the question, or false when the line is no question heading.
bool question_of(std::string_view line, std::string& question) {
  // The blank after "##" is required, which keeps "### x" in the answer. "## " is a heading with
  // an empty question, but a bare "##" is none.
  if (line.substr(0, 2) != "##" || space_at(line, 2) == 0) return false;
  question = trim(line.substr(2));
  return true;
}

bool is_blank(std::string_view line) { return trim(line).empty(); }

// "分類: x", "カテゴリ：x", "Category : x": the category, or false.
bool category_of(std::string_view line, std::string& category) {
  std::size_t i = skip_space(line, 0);
  std::size_t after = std::string_view::npos;
  for (std::string_view word : {std::string_view("分類"), std::string_view("カテゴリ")})
    if (line.substr(i, word.size()) == word) after = i + word.size();
  if (after == std::string_view::npos && ascii_lower(line.substr(i, 8)) == "category")
    after = i + 8;
  if (after == std::string_view::npos) return false;
  i = skip_space(line, after);
  if (line.substr(i, 1) == ":") {
    i += 1;
  } else if (line.substr(i, 3) == "：") {
    i += 3;
  } else {
    // The word alone is not enough: "分類 x" has no colon and stays part of the answer.
    return false;
  }
  category = trim(line.substr(i));
  return true;
}

std::string finish_answer(const std::vector<std::string>& lines) {
  std::string answer;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) answer += '\n';
    answer += lines[i];
  }
  // Only line feeds are removed at the front, so the indentation of the first line survives; at
  // the end all white space goes.
  const std::size_t first = answer.find_first_not_of('\n');
  if (first == std::string::npos) return "";
  answer = answer.substr(first, answer.find_last_not_of('\n') - first + 1);
  return trim_right(answer);
}

}  // namespace

std::string decode_bytes(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (is_valid_utf8(bytes)) return std::string(bytes);
  // The strict decoders refuse the whole text at the first bad sequence, which lets the next one
  // try. Some bytes are valid in both encodings, and those are read as code page 932.
  if (auto text = decode_cp932_strict(bytes)) return *text;
  if (auto text = decode_euc_jp_strict(bytes)) return *text;
  return utf8_lenient(bytes);
}

std::vector<FaqEntry> parse_md(std::string_view text) {
  std::vector<FaqEntry> entries;
  bool open = false;
  bool first_line = false;
  FaqEntry entry;
  std::vector<std::string> answer;
  // An entry without a question is dropped here, but its answer is still cleared, or it would run
  // into the next entry.
  auto close = [&] {
    if (!open) return;
    entry.answer = finish_answer(answer);
    if (!entry.question.empty()) entries.push_back(std::move(entry));
    entry = FaqEntry{};
    answer.clear();
  };
  for (const std::string& line : split_lines(text)) {
    std::string question;
    if (question_of(line, question)) {
      close();
      open = true;
      first_line = true;
      entry.question = question;
      continue;
    }
    // Text before the first heading, such as the title and the comment to_md writes, belongs to no
    // entry.
    if (!open) continue;
    if (first_line) {
      if (is_blank(line)) continue;
      // The first line that is not blank gets the only chance to be a category; if it is none, it
      // falls through and starts the answer.
      first_line = false;
      if (category_of(line, entry.category)) continue;
    }
    answer.push_back(line);
  }
  // No heading follows the last entry, so it is closed here.
  close();
  return entries;
}

std::string to_md(const std::vector<FaqEntry>& entries, std::string_view title,
                  std::string_view app) {
  std::string heading(title);
  if (heading.empty()) heading = app.empty() ? "FAQ" : "FAQ（" + std::string(app) + "）";
  std::string out = "# " + heading + "\n\n";
  out += "<!-- 「## 」で始まる行が質問です。その次の「分類:」の行は任意。\n";
  out += "     回答の中で見出しを使うときは ### 以下にしてください。 -->\n\n";
  for (const FaqEntry& e : entries) {
    out += "## " + trim(e.question) + "\n";
    const std::string category = trim(e.category);
    if (!category.empty()) out += "分類: " + category + "\n";
    out += "\n";
    const std::string answer = trim(e.answer);
    if (!answer.empty()) out += answer + "\n\n";
  }
  return trim_right(out) + "\n";
}

}  // namespace zelmo
