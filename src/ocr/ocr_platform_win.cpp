// The Windows side of text recognition. This build carries no binding of
// Windows.Media.Ocr (mingw-w64 ships no declarations of its interfaces), so
// binding fails with a reason the user can read and recognition is
// reported as not available.
#include <stdexcept>

#include "ocr/ocr_platform.h"

namespace zelmo {

std::string ocr_system_name() { return "Windows"; }

std::string ocr_japanese_hint() {
  return "[設定]→[時刻と言語]→[言語と地域]→日本語の "
         "[…]→[言語のオプション]から追加できることがあります。";
}

std::unique_ptr<OcrPlatform> bind_ocr_platform() {
  throw std::runtime_error(
      "NotImplemented: この版には Windows.Media.Ocr を呼ぶ部品が組み込まれていません");
}

}  // namespace zelmo
