// Strict UTF-8 validation. The vector form classifies each byte together with
// the one before it through three 16-entry tables (the high and low half of
// the previous byte, the high half of this one), whose AND is non-zero
// exactly for the ill-formed pairs, and checks separately that the bytes two
// and three after a three- or four-byte lead are continuations.
#include "search/utf8_valid.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#define ZELMO_UTF8_SSSE3 1
#endif

namespace zelmo {
namespace {

inline std::uint32_t little_endian(std::uint32_t w) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(w);
  return w;
}

#ifdef ZELMO_UTF8_SSSE3

constexpr std::uint8_t TOO_SHORT = 1 << 0;       // lead, then no continuation
constexpr std::uint8_t TOO_LONG = 1 << 1;        // ASCII, then a continuation
constexpr std::uint8_t OVERLONG_3 = 1 << 2;      // E0 80..9F
constexpr std::uint8_t TOO_LARGE = 1 << 3;       // F4 90..BF, F5.. 90..BF
constexpr std::uint8_t SURROGATE = 1 << 4;       // ED A0..BF
constexpr std::uint8_t OVERLONG_2 = 1 << 5;      // C0, C1
constexpr std::uint8_t TOO_LARGE_1000 = 1 << 6;  // F5.. 80..8F
constexpr std::uint8_t OVERLONG_4 = 1 << 6;      // F0 80..8F
constexpr std::uint8_t TWO_CONTS = 1 << 7;       // continuation after continuation
constexpr std::uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;

__attribute__((target("ssse3"))) inline __m128i high_nibbles(__m128i v) {
  return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

__attribute__((target("ssse3"))) inline __m128i table(
    std::uint8_t a0, std::uint8_t a1, std::uint8_t a2, std::uint8_t a3, std::uint8_t a4,
    std::uint8_t a5, std::uint8_t a6, std::uint8_t a7, std::uint8_t a8, std::uint8_t a9,
    std::uint8_t a10, std::uint8_t a11, std::uint8_t a12, std::uint8_t a13, std::uint8_t a14,
    std::uint8_t a15) {
  return _mm_setr_epi8(static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2),
                       static_cast<char>(a3), static_cast<char>(a4), static_cast<char>(a5),
                       static_cast<char>(a6), static_cast<char>(a7), static_cast<char>(a8),
                       static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                       static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
                       static_cast<char>(a15));
}

struct Checker {
  __m128i error;
  __m128i previous;
  __m128i byte_1_high;
  __m128i byte_1_low;
  __m128i byte_2_high;

  __attribute__((target("ssse3"))) Checker()
      : error(_mm_setzero_si128()),
        previous(_mm_setzero_si128()),
        byte_1_high(table(TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,
                          TOO_LONG, TWO_CONTS, TWO_CONTS, TWO_CONTS, TWO_CONTS,
                          TOO_SHORT | OVERLONG_2, TOO_SHORT, TOO_SHORT | OVERLONG_3 | SURROGATE,
                          TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4)),
        byte_1_low(table(CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4, CARRY | OVERLONG_2, CARRY,
                         CARRY, CARRY | TOO_LARGE, CARRY | TOO_LARGE | TOO_LARGE_1000,
                         CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
                         CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
                         CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
                         CARRY | TOO_LARGE | TOO_LARGE_1000,
                         CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE,
                         CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000)),
        byte_2_high(table(
            TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
            TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,
            TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE,
            TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,
            TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE, TOO_SHORT, TOO_SHORT,
            TOO_SHORT, TOO_SHORT)) {}

  __attribute__((target("ssse3"))) void add(__m128i input) {
    const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i special = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(byte_1_high, high_nibbles(prev1)),
                      _mm_shuffle_epi8(byte_1_low, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
        _mm_shuffle_epi8(byte_2_high, high_nibbles(input)));
    const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
    // Only 111xxxxx two back and 1111xxxx three back stay at 0x80 or more.
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i must23 =
        _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error = _mm_or_si128(error, _mm_xor_si128(must23, special));
    previous = input;
  }

  __attribute__((target("ssse3"))) bool ok() const {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
  }
};

__attribute__((target("ssse3"))) bool utf8_valid_ssse3(std::string_view s) {
  Checker c;
  const char* p = s.data();
  std::size_t i = 0;
  for (; i + 16 <= s.size(); i += 16) {
    c.add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    // Stop early on binary or foreign text, checking now and then.
    if ((i & 0xFFF0) == 0 && !c.ok()) return false;
  }
  // The rest, then zeros: a sequence cut at the end meets them and fails.
  alignas(16) char last[16] = {};
  std::memcpy(last, p + i, s.size() - i);
  c.add(_mm_load_si128(reinterpret_cast<const __m128i*>(last)));
  c.add(_mm_setzero_si128());
  return c.ok();
}

bool has_ssse3() {
  static const bool yes = __builtin_cpu_supports("ssse3");
  return yes;
}

#endif

}  // namespace

bool utf8_valid_scalar(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      if ((w & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i >= n) break;
    const unsigned char b = p[i];
    // Japanese text is mostly three-byte characters: one test for the lot.
    if (i + 4 <= n) {
      std::uint32_t w;
      std::memcpy(&w, p + i, sizeof w);
      w = little_endian(w);
      if ((w & 0x00C0C0F0U) == 0x008080E0U && b != 0xE0 && b != 0xED) {
        i += 3;
        continue;
      }
    }
    if (b < 0xC2) return false;
    if (b < 0xE0) {
      if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
      i += 2;
    } else if (b < 0xF0) {
      if (i + 2 >= n) return false;
      const unsigned char b1 = p[i + 1];
      if ((b1 & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80) return false;
      if (b == 0xE0 && b1 < 0xA0) return false;   // overlong
      if (b == 0xED && b1 >= 0xA0) return false;  // surrogate
      i += 3;
    } else if (b < 0xF5) {
      if (i + 3 >= n) return false;
      const unsigned char b1 = p[i + 1];
      if ((b1 & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80 || (p[i + 3] & 0xC0) != 0x80)
        return false;
      if (b == 0xF0 && b1 < 0x90) return false;   // overlong
      if (b == 0xF4 && b1 >= 0x90) return false;  // above U+10FFFF
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

bool utf8_valid(std::string_view s) {
#ifdef ZELMO_UTF8_SSSE3
  if (has_ssse3()) return utf8_valid_ssse3(s);
#endif
  return utf8_valid_scalar(s);
}

}  // namespace zelmo
