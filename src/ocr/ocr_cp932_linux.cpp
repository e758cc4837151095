// Code page 932 through ICU's table of Windows' Shift_JIS; the conversion
// stops at the first byte the table does not define.
#include <unicode/ucnv.h>

#include <memory>
#include <string>

#include "common/text.h"
#include "ocr/ocr_cp932.h"

namespace zelmo {
namespace {

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::optional<std::string> ocr_decode_cp932(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open("windows-31j", &err));
  if (U_FAILURE(err) || !conv) return std::nullopt;
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  std::u16string out(bytes.size() * 2 + 2, u'\0');
  const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()),
                                  static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err) || n < 0) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  // ICU gives U+001A for a few bytes Windows leaves undefined.
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == 0x1A && bytes.find('\x1a') == std::string_view::npos) return std::nullopt;
  return from_utf16(out);
}

}  // namespace zelmo
