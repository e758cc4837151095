// The portable half of screen capture: the blank test that sends a window
// which did not draw itself to the screen copy, the file name from the local
// time, and the record around the encoded picture.
#include "feedback/capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/base64.h"

namespace zelmo::feedback {
namespace {

std::string flat(int width, int height, std::uint32_t bgra) {
  std::string out;
  for (int i = 0; i < width * height; ++i)
    for (int b = 0; b < 4; ++b) out += static_cast<char>((bgra >> (8 * b)) & 0xFF);
  return out;
}

void set_pixel(std::string& pixels, std::size_t index, std::uint32_t bgra) {
  for (int b = 0; b < 4; ++b) pixels[index * 4 + b] = static_cast<char>((bgra >> (8 * b)) & 0xFF);
}

TEST(CaptureBlank, OneFlatColourIsBlankWhateverItsAlpha) {
  struct Case {
    const char* what;
    int width, height;
    std::size_t changed;  // index of a pixel given another colour; npos for none
    std::uint32_t colour;
    bool blank;
  };
  constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  // 100×100 pixels: a sample every 25th pixel (10000 / 400).
  const Case cases[] = {
      {"one pixel has no sample", 1, 1, NONE, 0, true},
      {"one pixel of another colour still none", 1, 1, 0, 0xFF00FF00, true},
      {"flat", 100, 100, NONE, 0, true},
      {"a sampled pixel differs", 100, 100, 25 * 7, 0xFF0000FF, false},
      {"a sampled pixel differs in red only", 100, 100, 25, 0xFF214060, false},
      {"only alpha differs", 100, 100, 25 * 7, 0x00204060, true},
      {"a pixel between samples differs", 100, 100, 25 * 7 + 3, 0xFF0000FF, true},
      // 20×10: 200 pixels, step at least 4.
      {"small picture, step 4", 20, 10, 4, 0xFFFFFFFF, false},
      {"small picture, between samples", 20, 10, 5, 0xFFFFFFFF, true},
      // The last pixel lies at the buffer's length minus 4: never sampled.
      {"the last pixel is not sampled", 2, 2, 3, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    std::string pixels = flat(c.width, c.height, 0xFF204060);
    if (c.changed != NONE) set_pixel(pixels, c.changed, c.colour);
    EXPECT_EQ(_blank(pixels, c.width, c.height), c.blank) << c.what;
  }
  EXPECT_TRUE(_blank("", 0, 0));
}

std::uint32_t be32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::string base64_decode(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const std::size_t v = alphabet.find(c);
    if (v == std::string::npos) break;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

TEST(CaptureRecord, NamesTheFileByLocalTimeAndCarriesAnRgbPng) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 10;
  when.tm_mday = 2;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  EXPECT_EQ(capture_name(when), "画面_20261102_090507.png");

  const json record = capture_record({3, 2, flat(3, 2, 0xFF102030)}, when);
  ASSERT_TRUE(record["ok"]) << record.dump();
  EXPECT_EQ(record["name"], "画面_20261102_090507.png");
  EXPECT_EQ(record["mime"], "image/png");
  EXPECT_EQ(record["width"], 3);
  EXPECT_EQ(record["height"], 2);
  EXPECT_EQ(record["message"], "画面を取り込みました（3×2）");
  const std::string url = record["data"];
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(url.rfind(prefix, 0), 0u);
  const std::string png = base64_decode(std::string_view(url).substr(prefix.size()));
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(png, 16), 3u);
  EXPECT_EQ(be32(png, 20), 2u);
  EXPECT_EQ(static_cast<int>(png[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<int>(png[25]), 2);  // RGB: the alpha byte is dropped

  // Pixels the writer refuses: the failure names why.
  const json refused = capture_record({4, 4, "short"}, when);
  EXPECT_FALSE(refused["ok"]);
  EXPECT_EQ(refused["message"].get<std::string>().rfind("画像を作れません: ", 0), 0u);
  EXPECT_FALSE(refused.contains("data"));
}

}  // namespace
}  // namespace zelmo::feedback
