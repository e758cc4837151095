// Decoding, scaling and cutting an image for the recognizer, on the
// platform's own decoder (Leptonica on Linux, the Windows Imaging Component
// on Windows), with a bitmap file the test writes byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ocr/ocr_platform.h"
#include "ocr/ocr_thread.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::TempDir;
using testing::write_bytes;

// BMP numbers are stored low byte first, so the shift climbs through 0, 8, 16 and 24 whatever the
// host's byte order: 54 becomes the bytes 36 00 00 00 in hexadecimal.
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// A 24-bit BMP: black upper half, white lower half.
std::string bmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of colour and a
  // stride of 16, while the 120 used below gives 360 and no padding.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
  std::string out = "BM";
  put32(out, 54 + pixels);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, pixels);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int row = 0; row < height; ++row) {  // bottom-up
    // The first rows written are the bottom of the picture, so the white ones come first; the
    // positive height in the header declares this order.
    const char value = row < height / 2 ? '\xff' : '\0';
    out.append(static_cast<std::size_t>(width) * 3, value);
    out.append(stride - static_cast<std::uint32_t>(width) * 3, '\0');
  }
  return out;
}

class OcrImageTest : public ::testing::Test {
 protected:
  // On Windows open_ocr_image needs COM on the calling thread; as a member this lasts through the
  // whole test body.
  OcrThreadSetup com_;  // as on every recognition thread
  TempDir dir_;
};

TEST_F(OcrImageTest, WholeImageAndBandsAtTheirSizes) {
  write_bytes(dir_ / "page.bmp", bmp(120, 80));
  std::unique_ptr<OcrImage> image = open_ocr_image(dir_ / "page.bmp");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 120);
  EXPECT_EQ(image->height(), 80);

  struct Case {
    const char* what;
    int scaled_width, scaled_height, top, rows;
  };
  const Case cases[] = {
      {"unscaled band", 120, 80, 30, 20},
      {"unscaled last rows", 120, 80, 60, 20},
      {"enlarged band", 240, 160, 100, 60},
      {"shrunk band", 60, 40, 0, 40},
  };
  // The last two cases ask one image for two different scaled sizes in turn, so a scaled copy kept
  // from the first must not be served for the second.
  for (const Case& c : cases) {
    std::unique_ptr<OcrBitmap> band = image->band(c.scaled_width, c.scaled_height, c.top, c.rows);
    ASSERT_TRUE(band) << c.what;
    EXPECT_EQ(band->width(), c.scaled_width) << c.what;
    EXPECT_EQ(band->height(), c.rows) << c.what;
  }
  std::unique_ptr<OcrBitmap> whole = image->whole();
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width(), 120);
  EXPECT_EQ(whole->height(), 80);
}

TEST_F(OcrImageTest, MissingOrDamagedFilesFailWithTheirPath) {
  write_bytes(dir_ / "damaged.png", "\x89PNG\r\n\x1a\n but nothing after");
  // Forty bytes end inside the 54 bytes of headers, so no pixel data is left.
  write_bytes(dir_ / "cut.bmp", bmp(120, 80).substr(0, 40));
  for (const char* name : {"missing.png", "damaged.png", "cut.bmp"}) {
    try {
      open_ocr_image(dir_ / name);
      // Reached only when nothing was thrown; an exception of another type escapes the catch and
      // fails the test too.
      ADD_FAILURE() << name << " was decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zelmo
