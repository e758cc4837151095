// The byte layout of the PNG writer, read back by hand: signature, chunk
// lengths and CRCs (checked with a CRC-32 of our own, not zlib's), the IHDR
// fields, the rows inside IDAT, IEND, and the refusals of bad input.
#include "icons/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelmo {
namespace {

struct Chunk {
  std::string type;
  std::string data;
  bool crc_ok = false;
};

// The PNG CRC-32 bit by bit, so a writer that fed zlib's crc32 the wrong
// bytes (data without the type, say) disagrees with it.
std::uint32_t reference_crc(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t be32(std::string_view s, std::size_t at) {
  auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i]));
  };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The chunks after the signature; fails the test on a length past the end.
std::vector<Chunk> chunks_of(const std::string& png) {
  std::vector<Chunk> out;
  std::size_t at = 8;
  while (at < png.size()) {
    if (png.size() - at < 12) {
      ADD_FAILURE() << "truncated chunk at " << at;
      break;
    }
    const std::uint32_t length = be32(png, at);
    if (png.size() - at - 12 < length) {
      ADD_FAILURE() << "chunk length past the end at " << at;
      break;
    }
    Chunk c{png.substr(at + 4, 4), png.substr(at + 8, length)};
    c.crc_ok = be32(png, at + 8 + length) ==
               reference_crc(std::string_view(png).substr(at + 4, 4 + length));
    out.push_back(c);
    at += 12 + length;
  }
  return out;
}

std::string inflate_all(const std::string& z) {
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(z.data()), z.size());
  EXPECT_EQ(rc, Z_OK);
  out.resize(rc == Z_OK ? size : 0);
  return out;
}

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

struct LayoutCase {
  const char* name;
  PngImage image;
  int level;
  int colour_type;
  std::string rows;  // the inflated IDAT: filter byte 0, then the pixels
};

TEST(PngLayout, SignatureHeaderRowsAndEndAreWhatADecoderExpects) {
  // Stride padding ("pp") must never reach the file; the last row may end
  // without its padding.
  // The pictures live here: the cases only view them.
  const std::string rgba_1x1 = bytes({255, 0, 128, 7});
  const std::string bgra_1x2 = bytes({1, 2, 3, 4, 0, 0, 5, 6, 7, 8});
  const std::string rgba_2x2 =
      bytes({1, 2, 3, 4, 5, 6, 7, 8, 'p', 'p', 9, 10, 11, 12, 13, 14, 15, 16});
  const std::string rgb_3x1 = bytes({10, 20, 30, 40, 50, 60, 70, 80, 90});
  const std::string bgra_2x2 = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const std::vector<LayoutCase> cases = {
      {"rgba 1x1 level 9", {1, 1, 4, PngPixels::rgba, rgba_1x1}, 9, 6, bytes({0, 255, 0, 128, 7})},
      {"rgba 2x2 padded rows",
       {2, 2, 10, PngPixels::rgba, rgba_2x2},
       9,
       6,
       bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16})},
      {"rgb 3x1 level 0",
       {3, 1, 9, PngPixels::rgb, rgb_3x1},
       0,
       2,
       bytes({0, 10, 20, 30, 40, 50, 60, 70, 80, 90})},
      {"bgra 2x2 becomes rgb without alpha",
       {2, 2, 8, PngPixels::bgra, bgra_2x2},
       6,
       2,
       bytes({0, 3, 2, 1, 7, 6, 5, 0, 11, 10, 9, 15, 14, 13})},
      {"bgra 1x2 with padded rows",
       {1, 2, 6, PngPixels::bgra, bgra_1x2},
       6,
       2,
       bytes({0, 3, 2, 1, 0, 7, 6, 5})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PngResult r = png_encode(c.image, c.level);
    ASSERT_TRUE(r.status.ok()) << r.status.text;
    ASSERT_GT(r.png.size(), 8u);
    EXPECT_EQ(r.png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto chunks = chunks_of(r.png);
    ASSERT_EQ(chunks.size(), 3u);
    for (const auto& chunk : chunks) EXPECT_TRUE(chunk.crc_ok) << chunk.type;
    EXPECT_EQ(chunks[0].type, "IHDR");
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(be32(chunks[0].data, 0), c.image.width);
    EXPECT_EQ(be32(chunks[0].data, 4), c.image.height);
    EXPECT_EQ(chunks[0].data.substr(8), bytes({8, c.colour_type, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(inflate_all(chunks[1].data), c.rows);
    // An empty IEND; its CRC is the same in every PNG file.
    EXPECT_EQ(r.png.substr(r.png.size() - 12),
              bytes({0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  }
}

TEST(PngLayout, TheLevelChoosesTheCompression) {
  // 64x64 of one colour: level 0 stores, level 9 squeezes.
  const std::string flat(64 * 64 * 4, '\x55');
  const PngImage image{64, 64, 256, PngPixels::rgba, flat};
  const PngResult stored = png_encode(image, 0);
  const PngResult squeezed = png_encode(image, 9);
  ASSERT_TRUE(stored.status.ok());
  ASSERT_TRUE(squeezed.status.ok());
  EXPECT_GT(stored.png.size(), 64u * (1 + 64 * 4));
  EXPECT_LT(squeezed.png.size(), 200u);
  // The zlib header's level bits: 0 is "fastest", 9 "maximum".
  EXPECT_EQ(static_cast<unsigned char>(chunks_of(stored.png)[1].data[1]) >> 6, 0);
  EXPECT_EQ(static_cast<unsigned char>(chunks_of(squeezed.png)[1].data[1]) >> 6, 3);
}

TEST(PngLayout, ALargeNoisyPictureSurvivesManyRoundsOfDeflate) {
  // Noise hardly compresses, so the stream is many times the writer's output
  // buffer at every level and the rounds of deflate must join up exactly.
  const std::size_t width = 301, height = 300, stride = width * 4 + 3;
  std::string pixels(stride * height, '\0');
  std::uint32_t seed = 12345;
  for (auto& b : pixels) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<char>(seed >> 24);
  }
  std::string rows;
  for (std::size_t y = 0; y < height; ++y) {
    rows.push_back('\0');
    rows.append(pixels, y * stride, width * 4);
  }
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    const PngResult r = png_encode({width, height, stride, PngPixels::rgba, pixels}, level);
    ASSERT_TRUE(r.status.ok()) << r.status.text;
    const auto chunks = chunks_of(r.png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_GT(chunks[1].data.size(), 4u << 16);
    EXPECT_TRUE(chunks[1].crc_ok);
    EXPECT_EQ(inflate_all(chunks[1].data), rows);
  }
}

struct RefusalCase {
  const char* name;
  PngImage image;
  int level;
};

TEST(PngLayout, BadInputIsRefusedWithoutReadingPastTheBuffer) {
  // The buffers are exactly as long as the case says, so a read past the end
  // shows under AddressSanitizer.
  const std::string four(4, 'x');
  const std::string eleven(11, 'x');
  const std::string big(64, 'x');
  constexpr std::size_t huge = std::size_t{1} << 31;
  const std::vector<RefusalCase> cases = {
      {"zero width", {0, 1, 4, PngPixels::rgba, four}, 9},
      {"zero height", {1, 0, 4, PngPixels::rgba, four}, 9},
      {"width past the PNG limit", {huge, 1, huge * 4, PngPixels::rgba, four}, 9},
      {"height past the PNG limit", {1, huge, 4, PngPixels::rgba, four}, 9},
      {"width x height past size_t",
       {huge - 1, huge - 1, (huge - 1) * 4, PngPixels::rgba, four},
       9},
      {"stride x height past size_t", {1, 3, SIZE_MAX / 2, PngPixels::rgba, four}, 9},
      {"stride shorter than a row", {2, 1, 7, PngPixels::rgba, big}, 9},
      {"rgb stride shorter than a row", {4, 1, 11, PngPixels::rgb, big}, 9},
      {"buffer one byte short", {2, 2, 6, PngPixels::rgb, eleven}, 9},
      {"buffer short of the padding before the last row", {1, 2, 8, PngPixels::rgba, eleven}, 9},
      {"empty buffer", {1, 1, 4, PngPixels::bgra, std::string_view()}, 6},
      {"level 10", {1, 1, 4, PngPixels::rgba, four}, 10},
      {"level -1", {1, 1, 4, PngPixels::rgba, four}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string owned(c.image.data);  // a heap copy of the exact length
    PngImage image = c.image;
    image.data = owned;
    const PngResult r = png_encode(image, c.level);
    EXPECT_EQ(r.status.kind, Status::Kind::invalid);
    EXPECT_FALSE(r.status.text.empty());
    EXPECT_TRUE(r.png.empty());
  }
}

TEST(PngLayout, ExactlyEnoughBytesAreAccepted) {
  // The limits above are not off by one the other way.
  const std::vector<RefusalCase> cases = {
      {"rgb 2x2 in 12 bytes", {2, 2, 6, PngPixels::rgb, std::string_view("abcdefghijkl", 12)}, 0},
      {"rgba 1x2 stride 8 in 12 bytes",
       {1, 2, 8, PngPixels::rgba, std::string_view("abcdefghijkl", 12)},
       9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string owned(c.image.data);
    PngImage image = c.image;
    image.data = owned;
    EXPECT_TRUE(png_encode(image, c.level).status.ok());
  }
}

TEST(PngDataUrl, PrefixesTheBase64OfTheFile) {
  EXPECT_EQ(png_data_url(std::string_view("\x89PNG\r\n\x1a\n", 8)),
            "data:image/png;base64,iVBORw0KGgo=");
  EXPECT_EQ(png_data_url(""), "data:image/png;base64,");
}

}  // namespace
}  // namespace zelmo
