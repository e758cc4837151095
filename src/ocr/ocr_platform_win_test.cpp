#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ocr/ocr_engine.h"
#include "ocr/ocr_thread.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

// Windows.Media.Ocr is bound through the Windows Runtime. Wine has no such
// class, so there the binding fails and the component says why in words the
// user can read; on Windows the component answers from the installed
// recognizer languages.
TEST(OcrWindowsPlatform, BindsTheRuntimeRecognizerOrSaysWhyNot) {
  OcrThreadSetup com;  // as on every recognition thread
  testing::TempDir dir;
  OcrWin ocr(dir / "zelmo_app.ini");
  if (testing::under_wine()) {
    EXPECT_FALSE(ocr.available());
    const std::string reason = ocr.unavailable_reason();
    EXPECT_EQ(reason.rfind("この実行ファイルには文字認識の部品が入っていません（HRESULT 0x", 0), 0u)
        << reason;
    EXPECT_NE(reason.find("Windows.Media.Ocr.OcrEngine"), std::string::npos) << reason;
    EXPECT_TRUE(ocr.languages().empty());
    EXPECT_EQ(ocr.state().rfind("使えません: HRESULT 0x", 0), 0u) << ocr.state();
    EXPECT_THROW(ocr.image_to_text(dir / "image.png"), std::runtime_error);
    return;
  }
  EXPECT_EQ(ocr.available(), ocr.japanese_tag().has_value());
  EXPECT_EQ(ocr.state().rfind("使えます", 0), 0u) << ocr.state();
  EXPECT_NE(ocr.state().find("Windows.Media.Ocr"), std::string::npos) << ocr.state();
  EXPECT_GT(ocr.max_dimension(), 301);
}

}  // namespace
}  // namespace zelmo
