#include "common/euc_jp.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(EucJp, DecodesJisAndHalfWidthKanaAndRefusesWhatItDoesNotDefine) {
  EXPECT_EQ(decode_euc_jp_strict("\xC6\xFC\xCB\xDC\xB8\xEC abc"), "日本語 abc");
  EXPECT_EQ(decode_euc_jp_strict("\x8E\xB1"), "ｱ");  // SS2: half-width katakana
  EXPECT_EQ(decode_euc_jp_strict(""), "");
  EXPECT_EQ(decode_euc_jp_strict("\xC6"), std::nullopt);          // cut pair
  EXPECT_EQ(decode_euc_jp_strict("\x8E\xB1\xFF"), std::nullopt);  // no such byte
  EXPECT_EQ(decode_euc_jp_strict("\x82\xA0"), std::nullopt);      // Shift_JIS あ
}

}  // namespace
}  // namespace zelmo
