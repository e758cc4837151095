// The shared PNG writer: turns a width, a height and raw 8-bit pixels into the
// bytes of a PNG file (signature, IHDR, one IDAT of zlib-compressed rows each
// with filter byte 0 "None", IEND; every chunk with its CRC-32), and a PNG into
// the data URL the page shows. Icons use RGBA input at level 9, screen
// captures BGRA input written as RGB at level 6.
// Pure: no files, no globals; safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/status.h"

namespace zelmo {

// How the caller's pixels are laid out, and so what the file holds.
enum class PngPixels {
  rgba,  // red, green, blue, alpha: written as RGBA (colour type 6)
  rgb,   // red, green, blue: written as RGB (colour type 2)
  bgra,  // blue, green, red, alpha as Windows bitmaps hold them: the alpha
         // byte is dropped and the pixels written as RGB (colour type 2)
};

// A picture in the caller's memory: `height` rows from top to bottom, each
// `stride` bytes apart (at least `width` pixels; GDK pixbufs pad their rows).
// The last row need not carry the padding.
struct PngImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t stride = 0;
  PngPixels pixels = PngPixels::rgba;
  std::string_view data;
};

struct PngResult {
  Status status;    // not ok: nothing was written, `png` is empty
  std::string png;  // the whole file
};

// Encodes `image` with zlib compression `level` (0 to 9). Refuses, without
// reading past the buffer, an empty picture, one larger than PNG allows,
// rows shorter than the width, a buffer shorter than the picture and a level
// outside 0 to 9 (Kind::invalid); a failure of zlib itself is Kind::failed.
// The texts are the user's, for "画像を作れません: {}".
PngResult png_encode(const PngImage& image, int level);

// "data:image/png;base64," followed by the Base64 text of `png`.
std::string png_data_url(std::string_view png);

}  // namespace zelmo
