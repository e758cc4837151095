#include "common/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmo {
namespace {

TEST(Cp932Strict, UndefinedBytesRefuseTheWholeText) {
  struct Case {
    std::string bytes;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"", std::string()},
      {"ocr_english=no\r\n", std::string("ocr_english=no\r\n")},
      {"\x90\xDD\x92\xE8", std::string("設定")},
      {"\xB1\xB2", std::string("ｱｲ")},  // half-width kana
      {"\x87\x40", std::string("①")},   // an NEC extension
      {"\x90\xDD\x80", std::nullopt},   // 0x80 is undefined
      {"\xFD", std::nullopt},           // so are 0xFD to 0xFF
      {"\x90", std::nullopt},           // a lead byte without its pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode_cp932_strict(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace zelmo
