// EUC-JP through ICU's converter, told to stop at the first sequence it does
// not define instead of substituting.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <string>

#include "common/euc_jp.h"
#include "common/text.h"

namespace zelmo {
namespace {

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::optional<std::string> decode_euc_jp_strict(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  if (bytes.size() > 0x3FFFFFFF) return std::nullopt;
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> c(ucnv_open("EUC-JP", &err));
  if (U_FAILURE(err) || !c) return std::nullopt;
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  // Every byte gives at most one UTF-16 unit.
  std::u16string out(bytes.size(), u'\0');
  const int32_t n =
      ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err) || n < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return from_utf16(out);
}

}  // namespace zelmo
