#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ocr/ocr_engine.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

// This build binds no Windows recognition: the component says so in words
// the user can read, and recognition fails instead of guessing.
TEST(OcrWindowsPlatform, ReportsRecognitionAsNotAvailable) {
  testing::TempDir dir;
  OcrWin ocr(dir / "zelmo_app.ini");
  EXPECT_FALSE(ocr.available());
  const std::string reason = ocr.unavailable_reason();
  EXPECT_EQ(reason.rfind("この実行ファイルには文字認識の部品が入っていません（NotImplemented: ", 0),
            0u)
      << reason;
  EXPECT_NE(reason.find("Windows.Media.Ocr"), std::string::npos) << reason;
  EXPECT_TRUE(ocr.languages().empty());
  EXPECT_EQ(ocr.state().rfind("使えません: NotImplemented: ", 0), 0u) << ocr.state();
  EXPECT_THROW(ocr.image_to_text(dir / "image.png"), std::runtime_error);
}

}  // namespace
}  // namespace zelmo
