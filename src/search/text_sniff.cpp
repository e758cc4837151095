// Text detection and decoding of one file's bytes. Every decoding below makes
// at most one pass over the input and appends to one output string.
#include "search/text_sniff.h"

#include <cstdint>
#include <cstring>

#include "common/text.h"
#include "search/utf8_valid.h"

namespace zelmo {
namespace {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

inline std::uint64_t load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

// UTF-16 of either byte order to UTF-8. Strict: nothing on an unpaired
// surrogate or an odd byte at the end. Lenient: U+FFFD for those.
std::optional<std::string> decode_utf16(std::string_view bytes, bool little, bool strict) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  if (strict && bytes.size() % 2 != 0) return std::nullopt;
  auto unit = [&](std::size_t k) -> char32_t {
    const unsigned char a = p[2 * k];
    const unsigned char b = p[2 * k + 1];
    return little ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0xD800 || u > 0xDFFF) {
      append_utf8(out, u);
    } else if (u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else {
      if (strict) return std::nullopt;
      append_utf8(out, REPLACEMENT);
    }
  }
  if (bytes.size() % 2 != 0) append_utf8(out, REPLACEMENT);
  return out;
}

}  // namespace

bool text_like(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t chars = 0;
  std::size_t bad = 0;
  std::size_t i = 0;
  while (i < n) {
    // Runs of printable ASCII hold neither bad characters nor multi-byte ones.
    while (i + 8 <= n) {
      const std::uint64_t w = load8(p + i);
      // A byte below 0x20 or at/above 0x7F stops the run.
      const std::uint64_t low = (w - 0x2020202020202020ULL) & ~w;
      const std::uint64_t high = (w + 0x0101010101010101ULL) | w;
      if (((low | high) & HIGH_BITS) != 0) break;
      chars += 8;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char b = p[i];
    if ((b & 0xC0) != 0x80) ++chars;
    const bool control = (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
    const bool replacement = b == 0xEF && i + 2 < n && p[i + 1] == 0xBF && p[i + 2] == 0xBD;
    if (control || replacement) ++bad;
    ++i;
  }
  return bad * 100 < chars || n == 0;
}

bool looks_binary(std::string_view head) {
  if (head.empty()) return false;
  if (std::memchr(head.data(), 0, head.size()) != nullptr) return true;
  std::size_t control = 0;
  for (const char c : head) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 8 || (b >= 14 && b <= 31) || b == 127) ++control;
  }
  return control * 100 >= head.size() * 3;
}

std::optional<std::string> sniff_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return utf8_lenient(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), true, false);
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), false, false);

  const std::string_view head = bytes.substr(0, SNIFF_HEAD);
  if (std::memchr(head.data(), 0, head.size()) != nullptr && bytes.size() % 2 == 0) {
    std::size_t odd = 0;
    std::size_t even = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
      if (head[i] == 0) ++(i % 2 != 0 ? odd : even);
    }
    const bool little_first = odd >= even;
    for (const bool little : {little_first, !little_first}) {
      auto text = decode_utf16(bytes, little, true);
      if (text && text_like(*text)) return text;
    }
  }
  if (looks_binary(head)) return std::nullopt;
  if (utf8_valid(bytes)) return std::string(bytes);
  std::string text = decode_cp932(bytes);
  if (text_like(text)) return text;
  return std::nullopt;
}

std::optional<std::string> sniff_text(std::string&& bytes) {
  // The common case, UTF-8 without a mark, keeps the buffer it came in. A
  // zero byte in the head may be UTF-16, and a mark needs decoding: those
  // take the general way.
  const std::string_view head = std::string_view(bytes).substr(0, SNIFF_HEAD);
  const bool plain = !bytes.starts_with("\xEF\xBB\xBF") && !bytes.starts_with("\xFF\xFE") &&
                     !bytes.starts_with("\xFE\xFF") &&
                     std::memchr(head.data(), 0, head.size()) == nullptr && !looks_binary(head);
  if (plain && utf8_valid(bytes)) return std::move(bytes);
  return sniff_text(std::string_view(bytes));
}

}  // namespace zelmo
