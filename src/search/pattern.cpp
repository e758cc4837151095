// The search pattern on PCRE2: compiled once, JIT when the platform has it,
// each call matching with match data of its own. Besides matching single
// lines it finds the next line worth matching by searching a whole buffer at
// once, which is what makes large files with few hits cheap.
#include "search/pattern.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zelmo {
namespace {

// Match data of one call, freed at its end: only the whole match's offsets
// are read, so one pair serves every pattern. (Per call rather than per
// thread: thread-local objects with destructors are not dependable on every
// platform's runtime.)
class MatchData {
 public:
  MatchData() : data_(pcre2_match_data_create(1, nullptr)) {
    if (!data_) throw std::bad_alloc();
  }
  ~MatchData() { pcre2_match_data_free(data_); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* get() const { return data_; }

 private:
  pcre2_match_data* data_;
};

std::string error_text(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "PCRE2 error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// Literal text as a pattern: every ASCII character that is not a letter or
// digit gets a backslash, which in PCRE2 always means the character itself.
// Other characters are literal already.
std::string escape_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (b < 0x80 && !alnum) out += '\\';
    out += c;
  }
  return out;
}

// Whether a regular expression matches a line alone exactly where it matches
// that line inside the text around it, as far as the buffer search needs:
// any match of the line alone must also be found, at the same place, in the
// buffer. Constructs that look past the line's ends or refuse to backtrack
// can lose such a match once the next line follows, so they make every line
// a candidate. Unknown group kinds count as doubtful too.
bool buffer_search_safe(std::string_view re) {
  for (std::size_t i = 0; i < re.size(); ++i) {
    const char c = re[i];
    const char next = i + 1 < re.size() ? re[i + 1] : '\0';
    if (c == '\\') {
      // Subject anchors, \G, \K, subroutine calls and \Q…\E (whose contents
      // this scan cannot read as syntax).
      if (std::strchr("AzZGKgQ", next) != nullptr && next != '\0') return false;
      ++i;
      continue;
    }
    if ((c == '*' || c == '+' || c == '?' || c == '}') && next == '+') {
      // Possessive quantifier; "++" right after an escape was skipped above.
      return false;
    }
    if (c != '(') continue;
    if (next == '*') return false;  // backtracking verbs and start options
    if (next != '?') continue;
    const std::string_view rest = re.substr(i + 2);
    if (rest.starts_with(":")) continue;
    if (rest.starts_with("P<") || rest.starts_with("'")) continue;  // named groups
    if (rest.starts_with("<") && rest.size() > 1 &&
        (std::isalpha(static_cast<unsigned char>(rest[1])) || rest[1] == '_'))
      continue;  // named group (a look-behind has = or ! here)
    // Option settings such as (?i) or (?i-s:…).
    std::size_t k = 0;
    while (k < rest.size() && std::strchr("imnsxJU-^", rest[k]) != nullptr && rest[k] != '\0') ++k;
    if (k < rest.size() && (rest[k] == ')' || rest[k] == ':')) continue;
    return false;  // look-around, atomic groups, conditions, recursion…
  }
  return true;
}

// The byte of `needle` least likely to occur in Japanese and ASCII text, so
// memchr stops rarely in vain: the lead bytes of kana and common kanji
// (E3–E9), the kana's second bytes (81–83), spaces and lower-case letters are
// everywhere; other continuation bytes, digits and capitals much less so.
int byte_rank(unsigned char b) {
  if (b >= 0xE3 && b <= 0xE9) return 0;
  if (b >= 0x81 && b <= 0x83) return 1;
  if (b == ' ' || (b >= 'a' && b <= 'z')) return 2;
  if (b < 0x80) return 3;
  return 4;
}

std::size_t rare_byte(std::string_view needle) {
  std::size_t best = needle.size() - 1;
  for (std::size_t i = needle.size(); i-- > 0;) {
    if (byte_rank(static_cast<unsigned char>(needle[i])) >
        byte_rank(static_cast<unsigned char>(needle[best])))
      best = i;
  }
  return best;
}

std::size_t find_literal(std::string_view text, std::size_t from, std::string_view needle,
                         std::size_t rare) {
  if (text.size() < from + needle.size()) return std::string_view::npos;
  const char* const base = text.data();
  const char* p = base + from + rare;
  const char* const last = base + text.size() - (needle.size() - rare - 1);
  const char c = needle[rare];
  while (p < last) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(last - p));
    if (!hit) return std::string_view::npos;
    const char* start = static_cast<const char*>(hit) - rare;
    if (std::memcmp(start, needle.data(), needle.size()) == 0)
      return static_cast<std::size_t>(start - base);
    p = static_cast<const char*>(hit) + 1;
  }
  return std::string_view::npos;
}

}  // namespace

struct GrepPattern::Impl {
  pcre2_code* code = nullptr;
  // Case-sensitive literal text, found without the regular-expression engine
  // by looking for one of its bytes with memchr and comparing around it.
  std::string literal;
  std::size_t rare = 0;  // index of the byte memchr looks for
  bool buffer_ok = true;

  ~Impl() { pcre2_code_free(code); }

  // The first match in `subject` at or after `start`: its offsets, or nothing.
  bool match(const MatchData& md, std::string_view subject, std::size_t start,
             std::uint32_t options, std::size_t& begin, std::size_t& end) const {
    pcre2_match_data* data = md.get();
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               start, options | PCRE2_NO_UTF_CHECK, data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw std::runtime_error(error_text(rc));
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    begin = ov[0];
    end = ov[1];
    // \K in a look-ahead can report an end before the start.
    if (end < begin) end = begin;
    return true;
  }
};

GrepPattern::GrepPattern(std::string_view pattern, bool regex, bool match_case)
    : impl_(std::make_unique<Impl>()) {
  const std::string source = regex ? std::string(pattern) : escape_literal(pattern);
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE;
  if (!match_case) options |= PCRE2_CASELESS;
  pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
  if (!cc) throw std::bad_alloc();
  // A buffer searched whole may still hold CR LF or lone CR line ends: ^ and
  // $ must see them as line ends there too.
  pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options,
                              &error, &offset, cc);
  pcre2_compile_context_free(cc);
  if (!impl_->code) throw PatternError(error_text(error));
  // Without JIT (a platform that lacks it, or a pattern it refuses) the
  // interpreter matches the same way, only slower.
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
  if (!regex && match_case && !pattern.empty()) {
    impl_->literal.assign(pattern);
    impl_->rare = rare_byte(impl_->literal);
  }
  impl_->buffer_ok = !regex || buffer_search_safe(pattern);
}

GrepPattern::~GrepPattern() = default;

GrepCols GrepPattern::match_line(std::string_view line) const {
  GrepCols cols;
  const MatchData md;
  // UTF-16 offsets by one walk over the line, as matches come left to right.
  std::size_t walked = 0;
  std::int64_t units = 0;
  auto to_u16 = [&](std::size_t byte) {
    for (; walked < byte; ++walked) {
      const auto b = static_cast<unsigned char>(line[walked]);
      if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
  };
  std::size_t pos = 0;
  while (pos <= line.size() && cols.size() < MAX_COLS) {
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!impl_->match(md, line, pos, 0, begin, end)) break;
    if (end == begin) {
      // An empty match does not count: look for a non-empty one at the same
      // place, else move on by one character.
      if (impl_->match(md, line, begin, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, begin, end) &&
          end > begin) {
      } else {
        pos = begin + 1;
        while (pos < line.size() && (static_cast<unsigned char>(line[pos]) & 0xC0) == 0x80) ++pos;
        continue;
      }
    }
    const std::int64_t start16 = to_u16(begin);
    cols.push_back({start16, to_u16(end)});
    pos = end;
  }
  return cols;
}

std::size_t GrepPattern::next_candidate_line(std::string_view text, std::size_t from) const {
  // An empty line never holds a non-empty match, so the end is no candidate.
  if (from >= text.size()) return std::string_view::npos;
  if (!impl_->buffer_ok) return from;
  std::size_t at = 0;
  if (!impl_->literal.empty()) {
    at = find_literal(text, from, impl_->literal, impl_->rare);
    if (at == std::string_view::npos) return at;
  } else {
    std::size_t end = 0;
    try {
      if (!impl_->match(MatchData(), text, from, PCRE2_NOTEMPTY, at, end))
        return std::string_view::npos;
    } catch (const std::runtime_error&) {
      // A limit of the engine met on the long subject: fall back to trying
      // every line, where each subject is short.
      return from;
    }
  }
  // A match may begin at a line end; it then belongs to the line that ends
  // there, the LF of a CR LF included.
  if (at > from && text[at] == '\n' && text[at - 1] == '\r') --at;
  const std::size_t brk = text.substr(from, at - from).find_last_of("\r\n");
  return brk == std::string_view::npos ? from : from + brk + 1;
}

}  // namespace zelmo
