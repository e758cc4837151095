// Reads back the icon answers in tests: the data URL's Base64, the PNG
// signature, IHDR and the inflated RGBA rows (filter 0 only, as our writer
// writes). Test-only; fails the running test on anything malformed.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo::testing {

// `rgba` stays empty for colour types other than 6, so check `colour_type` before calling alpha(),
// which does no bounds check.
struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colour_type = -1;
  std::string rgba;  // width × height × 4 bytes when colour_type is 6

  unsigned char alpha(std::size_t x, std::size_t y) const {
    return static_cast<unsigned char>(rgba[(y * width + x) * 4 + 3]);
  }
  bool some_transparency() const {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
      if (static_cast<unsigned char>(rgba[i]) < 255) return true;
    return false;
  }
};

// Collects 6 bits per character and emits a byte whenever 8 are waiting; bits left over at the
// first '=' are dropped. "TWE=" gives "Ma": after "TW" 12 bits are held, 8 go out as 'M' and 4
// wait for 'E'.
inline std::string base64_decode_for_test(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const int v = value(c);
    if (v < 0) {
      ADD_FAILURE() << "not Base64: " << c;
      return "";
    }
    acc = acc << 6 | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(acc >> bits & 0xFF);
    }
  }
  return out;
}

inline std::uint32_t png_be32(std::string_view s, std::size_t at) {
  auto b = [&](std::size_t i) {
    // Through unsigned char first, since a plain char of 0x80 or more may be negative and would
    // set the upper bits.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i]));
  };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The icon answer decoded; nothing (with a test failure) when it is not a
// PNG data URL our writer could have made.
inline std::optional<DecodedPng> decode_icon(std::string_view answer) {
  constexpr std::string_view prefix = "data:image/png;base64,";
  if (!answer.starts_with(prefix)) {
    ADD_FAILURE() << "not a PNG data URL: " << answer.substr(0, 40);
    return std::nullopt;
  }
  const std::string png = base64_decode_for_test(answer.substr(prefix.size()));
  // 25 is a whole IHDR chunk: length 4, type 4, data 13, CRC 4.
  if (png.size() < 8 + 25 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    ADD_FAILURE() << "no PNG signature";
    return std::nullopt;
  }
  DecodedPng out;
  std::string idat;
  // Each chunk has 12 bytes around its data (length, type, CRC). The CRC is stepped over, not
  // compared.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = png_be32(png, at);
    // The loop condition keeps this subtraction from wrapping; a length running past the end stops
    // the walk.
    if (png.size() - at - 12 < length) break;
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    if (type == "IHDR" && length == 13) {
      out.width = png_be32(data, 0);
      out.height = png_be32(data, 4);
      out.colour_type = static_cast<unsigned char>(data[9]);
    }
    // IDAT chunks together form one zlib stream, so they are joined before inflating.
    if (type == "IDAT") idat += data;
    at += 12 + length;
  }
  if (out.colour_type != 6) return out;
  // The extra byte is the row's filter byte: a 2x2 picture has rows of 9 bytes, 18 in all.
  const std::size_t row = std::size_t{out.width} * 4 + 1;
  std::string raw(row * out.height, '\0');
  uLongf size = static_cast<uLongf>(raw.size());
  // `size` goes in as the room available and comes back as the bytes produced. Too much data makes
  // uncompress fail; too little is caught by comparing the sizes.
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(idat.data()),
                 static_cast<uLong>(idat.size())) != Z_OK ||
      size != raw.size()) {
    ADD_FAILURE() << "IDAT does not inflate to " << out.width << "x" << out.height;
    return std::nullopt;
  }
  for (std::size_t y = 0; y < out.height; ++y) {
    // A non-zero filter fails the test but decoding goes on; the filter byte itself is left out of
    // `rgba`.
    EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
    out.rgba.append(raw, y * row + 1, row - 1);
  }
  return out;
}

}  // namespace zelmo::testing
