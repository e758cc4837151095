// The PNG writer's files read by a real decoder, ImageMagick's: every pixel
// of odd-sized RGB and RGBA pictures must come back exactly, the header must
// say what was written, and the decoder must reject a file whose CRC or zlib
// stream is damaged (so that a writer getting them wrong fails here too).
// ImageMagick is called by its full path: ChildProcess does not search PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "icons/png_writer.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Run {
  int exit = -1;
  std::vector<std::string> lines;
  std::string errors;
};

Run run(const std::vector<std::string>& argv) {
  testing::ChildProcess child(argv, {});
  Run r;
  while (auto line = child.read_line(20s)) r.lines.push_back(*line);
  r.exit = child.wait(20s).value_or(-1);
  r.errors = child.error_output();
  return r;
}

// The picture as ImageMagick decodes it: "r,g,b" or "r,g,b,a" per pixel in
// row order, from the lines "x,y: (r,g,b[,a])  #...". Empty when it fails.
std::optional<std::vector<std::string>> decoded_pixels(const fs::path& file) {
  const Run r = run({"/usr/bin/convert", path_to_utf8(file), "txt:-"});
  if (r.exit != 0) return std::nullopt;
  std::vector<std::string> pixels;
  for (const auto& line : r.lines) {
    if (line.starts_with("#")) continue;
    const auto open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    pixels.push_back(line.substr(open + 1, close - open - 1));
  }
  return pixels;
}

std::string header_fields(const fs::path& file) {
  const Run r = run({"/usr/bin/identify", "-format",
                     "%[png:IHDR.color_type] %[png:IHDR.bit_depth] %w %h\\n", path_to_utf8(file)});
  if (r.lines.empty()) return "(nothing: " + r.errors + ")";
  // "6 8 3 2": the name in parentheses differs between versions.
  std::string line = r.lines.front();
  if (const auto open = line.find(" ("), close = line.find(')');
      open != std::string::npos && close != std::string::npos)
    line.erase(open, close - open + 1);
  return line;
}

// Bytes that differ from pixel to pixel and channel to channel, with 0 and
// 255 among them, so a swapped channel or a shifted row shows.
unsigned char sample(std::size_t x, std::size_t y, std::size_t channel) {
  return static_cast<unsigned char>((x * 37 + y * 101 + channel * 59 + (x ^ y) * 13) & 0xFF);
}

struct Picture {
  PngImage image;  // without its data, which would not survive a copy
  std::string storage;
  PngImage view() const {
    PngImage with_data = image;
    with_data.data = storage;
    return with_data;
  }
  std::vector<std::string> expected;  // as decoded_pixels gives them
};

Picture make(PngPixels pixels, std::size_t width, std::size_t height, std::size_t padding) {
  const std::size_t bpp = pixels == PngPixels::rgb ? 3 : 4;
  Picture p;
  const std::size_t stride = width * bpp + padding;
  p.storage.assign(stride * height, '\xEE');
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char r = sample(x, y, 0), g = sample(x, y, 1), b = sample(x, y, 2);
      // Opaque alpha except on a few pixels: ImageMagick keeps the colour of
      // a see-through pixel, but the check should not depend on it.
      const unsigned char a = (x + y) % 5 == 0 ? 255 : sample(x, y, 3) | 1;
      char* at = p.storage.data() + y * stride + x * bpp;
      std::string text = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
      switch (pixels) {
        case PngPixels::rgba:
          at[0] = r, at[1] = g, at[2] = b, at[3] = a;
          text += "," + std::to_string(a);
          break;
        case PngPixels::rgb:
          at[0] = r, at[1] = g, at[2] = b;
          break;
        case PngPixels::bgra:
          at[0] = b, at[1] = g, at[2] = r, at[3] = a;
          break;
      }
      p.expected.push_back(text);
    }
  p.image = {width, height, stride, pixels, {}};
  return p;
}

struct PeerCase {
  const char* name;
  PngPixels pixels;
  std::size_t width, height, padding;
  int level;
  const char* header;  // colour type, bit depth, width, height
};

TEST(PngPeer, ImageMagickReadsBackEveryPixel) {
  const std::vector<PeerCase> cases = {
      {"rgba 1x1", PngPixels::rgba, 1, 1, 0, 9, "6 8 1 1"},
      {"rgba 3x2 padded", PngPixels::rgba, 3, 2, 4, 9, "6 8 3 2"},
      {"rgba 257x3", PngPixels::rgba, 257, 3, 0, 9, "6 8 257 3"},
      {"rgb 1x1", PngPixels::rgb, 1, 1, 0, 6, "2 8 1 1"},
      {"rgb 3x2 padded", PngPixels::rgb, 3, 2, 3, 6, "2 8 3 2"},
      {"rgb 257x3", PngPixels::rgb, 257, 3, 1, 6, "2 8 257 3"},
      {"bgra 3x2 as rgb", PngPixels::bgra, 3, 2, 0, 6, "2 8 3 2"},
      {"bgra 257x3 as rgb padded", PngPixels::bgra, 257, 3, 12, 6, "2 8 257 3"},
      {"rgba 257x3 stored", PngPixels::rgba, 257, 3, 0, 0, "6 8 257 3"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = make(c.pixels, c.width, c.height, c.padding);
    const PngResult r = png_encode(p.view(), c.level);
    ASSERT_TRUE(r.status.ok()) << r.status.text;
    const fs::path file = dir / (std::string(c.name) + ".png");
    write_file_atomic(file, r.png);
    EXPECT_EQ(header_fields(file), c.header);
    const auto decoded = decoded_pixels(file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, p.expected);
  }
}

// Where to damage a good file, counted from its end: IEND is the last 12
// bytes, IDAT's CRC the 4 before them and the zlib stream's Adler-32 the 4
// before that. `fix_crc` recomputes IDAT's CRC, so only the zlib stream is
// wrong.
struct DamageCase {
  const char* name;
  std::size_t from_end;
  bool fix_crc;
};

std::uint32_t png_crc(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

TEST(PngPeer, TheDecoderRejectsADamagedCrcOrZlibStream) {
  const Picture p = make(PngPixels::rgba, 3, 2, 0);
  const PngResult good = png_encode(p.view(), 9);
  ASSERT_TRUE(good.status.ok());
  const std::vector<DamageCase> cases = {
      {"IDAT CRC", 12 + 1, false},
      {"zlib Adler-32 with a matching CRC", 12 + 4 + 1, true},
      {"IHDR CRC", 0, false},  // the byte after IHDR's data, counted from the start below
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string png = good.png;
    const std::size_t at = c.from_end ? png.size() - c.from_end : 8 + 8 + 13;
    png[at] = static_cast<char>(png[at] ^ 0x01);
    if (c.fix_crc) {
      // IDAT starts right after the 33 bytes of signature and IHDR.
      const std::size_t idat = 8 + 25;
      const std::size_t length = png.size() - 12 - idat - 12;
      const std::uint32_t crc = png_crc(std::string_view(png).substr(idat + 4, 4 + length));
      for (int i = 0; i < 4; ++i)
        png[idat + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    const fs::path file = dir / "damaged.png";
    write_file_atomic(file, png);
    const auto decoded = decoded_pixels(file);
    EXPECT_TRUE(!decoded.has_value() || *decoded != p.expected);
  }
}

}  // namespace
}  // namespace zelmo
