#include "icons/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/base64.h"

namespace zelmo {

namespace {

// PNG keeps widths, heights and chunk lengths below 2^31.
constexpr std::size_t png_max = 0x7FFFFFFF;

PngResult refuse(Status::Kind kind, std::string text) {
  return {Status::failure(kind, std::move(text)), {}};
}

void put_u32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// Length, type, data, and the CRC-32 over type and data.
void put_chunk(std::string& out, const char (&type)[5], std::string_view data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.append(type, 4);
  out.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + type_at),
              static_cast<uInt>(4 + data.size()));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

std::string zlib_text(const z_stream& z, int code) {
  return "圧縮できません: " + std::string(z.msg ? z.msg : "zlib " + std::to_string(code));
}

// Feeds `bytes` to deflate and appends what it gives to `out`; `flush` is
// Z_NO_FLUSH for the rows and Z_FINISH for the end of the stream. zlib counts
// in uInt, so very long rows go in pieces.
int deflate_into(z_stream& z, std::string_view bytes, int flush, std::string& out) {
  constexpr std::size_t piece = 1u << 30;
  char buffer[1 << 16];
  std::size_t done = 0;
  for (;;) {
    const std::size_t take = std::min(piece, bytes.size() - done);
    const bool last = done + take == bytes.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + done));
    z.avail_in = static_cast<uInt>(take);
    const int mode = last ? flush : Z_NO_FLUSH;
    int rc;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      rc = deflate(&z, mode);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return rc;
      const std::size_t made = sizeof buffer - z.avail_out;
      out.append(buffer, made);
      // Z_BUF_ERROR: nothing could be done this round. Harmless after a round
      // that happened to fill the buffer exactly; while finishing, with room
      // to write, it means the stream is stuck, which must end, not loop.
      if (rc == Z_BUF_ERROR && made == 0) {
        if (mode == Z_FINISH) return rc;
        break;
      }
    } while (z.avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
    if (z.avail_in != 0) return Z_BUF_ERROR;
    done += take;
    if (last) return mode == Z_FINISH ? (rc == Z_STREAM_END ? Z_OK : rc) : Z_OK;
  }
}

}  // namespace

PngResult png_encode(const PngImage& image, int level) {
  using Kind = Status::Kind;
  if (image.width == 0 || image.height == 0)
    return refuse(Kind::invalid, "画像の幅か高さが 0 です");
  if (image.width > png_max || image.height > png_max)
    return refuse(Kind::invalid, "画像が大きすぎます（" + std::to_string(image.width) + "×" +
                                     std::to_string(image.height) + "）");
  if (level < 0 || level > 9)
    return refuse(Kind::invalid, "圧縮レベル " + std::to_string(level) + " は使えません（0〜9）");

  const std::size_t in_bpp = image.pixels == PngPixels::rgb ? 3 : 4;
  const std::size_t out_bpp = image.pixels == PngPixels::rgba ? 4 : 3;
  // Checked arithmetic: a width and height that multiply past size_t must be
  // refused, not wrapped into a small size that the buffer happens to meet.
  std::size_t row_in = 0, rows_before_last = 0, needed = 0;
  if (__builtin_mul_overflow(image.width, in_bpp, &row_in))
    return refuse(Kind::invalid, "画像が大きすぎます");
  if (image.stride < row_in) return refuse(Kind::invalid, "行の長さが画像の幅より短いです");
  if (__builtin_mul_overflow(image.stride, image.height - 1, &rows_before_last) ||
      __builtin_add_overflow(rows_before_last, row_in, &needed))
    return refuse(Kind::invalid, "画素のデータが足りません");
  if (image.data.size() < needed)
    return refuse(Kind::invalid, "画素のデータが足りません（" + std::to_string(needed) +
                                     " バイトのところ " + std::to_string(image.data.size()) +
                                     " バイト）");

  z_stream z{};
  if (int rc = deflateInit(&z, level); rc != Z_OK) return refuse(Kind::failed, zlib_text(z, rc));

  std::string idat;
  // One row as the file holds it: filter byte 0 ("None"), then the pixels.
  std::string row(1 + image.width * out_bpp, '\0');
  int rc = Z_OK;
  for (std::size_t y = 0; y < image.height && rc == Z_OK; ++y) {
    const auto* in = reinterpret_cast<const unsigned char*>(image.data.data() + y * image.stride);
    char* out = row.data() + 1;
    switch (image.pixels) {
      case PngPixels::rgba:
      case PngPixels::rgb:
        std::copy(in, in + row_in, out);
        break;
      case PngPixels::bgra:
        for (std::size_t x = 0; x < image.width; ++x, in += 4, out += 3) {
          out[0] = static_cast<char>(in[2]);
          out[1] = static_cast<char>(in[1]);
          out[2] = static_cast<char>(in[0]);
        }
        break;
    }
    rc = deflate_into(z, row, Z_NO_FLUSH, idat);
  }
  if (rc == Z_OK) rc = deflate_into(z, {}, Z_FINISH, idat);
  const std::string failure = rc == Z_OK ? std::string() : zlib_text(z, rc);
  deflateEnd(&z);
  if (rc != Z_OK) return refuse(Kind::failed, failure);
  if (idat.size() > png_max) return refuse(Kind::invalid, "画像が大きすぎます");

  std::string header;
  put_u32(header, static_cast<std::uint32_t>(image.width));
  put_u32(header, static_cast<std::uint32_t>(image.height));
  header.push_back(8);                                        // bit depth
  header.push_back(image.pixels == PngPixels::rgba ? 6 : 2);  // colour type
  header.append(3, '\0');  // compression deflate, filtering per row, no interlace

  PngResult result;
  result.png.reserve(8 + 25 + 12 + idat.size() + 12);
  result.png.append("\x89PNG\r\n\x1a\n", 8);
  put_chunk(result.png, "IHDR", header);
  put_chunk(result.png, "IDAT", idat);
  put_chunk(result.png, "IEND", {});
  return result;
}

std::string png_data_url(std::string_view png) { return data_url("image/png", png); }

}  // namespace zelmo
