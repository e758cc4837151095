/*
 * Checks how the recognition settings are read from an ini file, from the raw lookup up to the
 * typed values. The lookup tests write small files and compare the optional text found under an
 * English or Japanese key. The value tests cover the on/off switch and the scale, including the
 * defaults used when text is absent or unusable. Tests that need a file write it in their own
 * temporary folder before they read it.
 */
#include "ocr/ocr_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::TempDir;
using testing::write_bytes;

// A fault in the file's structure voids the whole lookup, even in a section nobody asked for: with
// `a` repeated in [x], the valid ocr_scale = 2 is not returned either.
TEST(OcrSettingsLookup, SectionsKeysAndStrictRules) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> want;  // the ocr_scale lookup
  };
  const Case cases[] = {
      {"English key in [settings]", "[settings]\nocr_scale = 2\n", "2"},
      {"Japanese key in [設定]", "[設定]\nOCR拡大率 = 3\n", "3"},
      {"[settings] before [設定]", "[設定]\nocr_scale = 3\n[settings]\nocr_scale = 2\n", "2"},
      {"[設定] when [settings] lacks the key", "[settings]\nother = 1\n[設定]\nocr_scale = 3\n",
       "3"},
      {"English key before Japanese key", "[settings]\nOCR拡大率 = 3\nocr_scale = 2\n", "2"},
      {"colon as separator", "[settings]\nocr_scale: 2.5\n", "2.5"},
      {"comments and blank lines", "; note\n[settings]\n\n# ocr_scale = 9\nocr_scale = 2\n", "2"},
      {"a value continued on a deeper line", "[settings]\nocr_scale = 2\n  5\n", "2\n5"},
      {"key names are case-sensitive", "[settings]\nOCR_SCALE = 2\n", std::nullopt},
      {"section names are case-sensitive", "[Settings]\nocr_scale = 2\n", std::nullopt},
      {"a key repeated in one section", "[settings]\nocr_scale = 2\nocr_scale = 3\n", std::nullopt},
      {"another key repeated anywhere", "[settings]\nocr_scale = 2\n[x]\na = 1\na = 2\n",
       std::nullopt},
      {"a repeated section", "[settings]\nocr_scale = 2\n[x]\n[x]\n", std::nullopt},
      {"a key before any section", "a = 1\n[settings]\nocr_scale = 2\n", std::nullopt},
      {"a line that is no key", "[settings]\nocr_scale = 2\njust words\n", std::nullopt},
      {"an empty key", "[settings]\nocr_scale = 2\n= 3\n", std::nullopt},
      {"no such section", "[window]\nocr_scale = 2\n", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF[settings]\r\nocr_scale = 2\r\n", "2"},
      {"code page 932", "[\x90\xDD\x92\xE8]\r\nOCR\x8A\x67\x91\xE5\x97\xA6 = 3\r\n", "3"},
      {"neither UTF-8 nor code page 932", "[settings]\nocr_scale = 2\n\xFF\xFF\n", std::nullopt},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto ini = dir / "zelmo_app.ini";
    write_bytes(ini, c.file);
    // Each case overwrites the same path, so a lookup that kept an earlier file's content would
    // fail at the next case that wants something else.
    EXPECT_EQ(ocr_setting(ini, "ocr_scale", "OCR拡大率"), c.want) << c.name;
  }
  EXPECT_EQ(ocr_setting(dir / "missing.ini", "ocr_scale", "OCR拡大率"), std::nullopt);
}

// Repeating ocr_scale also discards ocr_english = no, and it does so although both copies say 3.
// The second file differs only in lacking the repeat, which shows that the repeat caused the
// defaults.
TEST(OcrSettingsLookup, RepeatedKeyMakesBothSettingsDefault) {
  TempDir dir;
  const auto ini = dir / "zelmo_app.ini";
  write_bytes(ini, "[settings]\nocr_english = no\nocr_scale = 3\nocr_scale = 3\n");
  EXPECT_TRUE(ocr_english_setting(ini));
  EXPECT_EQ(ocr_scale_setting(ini), 1.0);
  write_bytes(ini, "[settings]\nocr_english = no\nocr_scale = 3\n");
  EXPECT_FALSE(ocr_english_setting(ini));
  EXPECT_EQ(ocr_scale_setting(ini), 3.0);
}

// The pass stays on unless the value is a known word for "no". Case and surrounding blanks do not
// matter, so "  OFF " turns it off, while an empty value or "nope" leaves it on.
TEST(OcrSettingsValues, EnglishPass) {
  struct Case {
    const char* file;
    bool on;
  };
  const Case cases[] = {
      {"[settings]\n", true},
      {"[settings]\nocr_english = しない\n", false},
      {"[settings]\nOCR英語 = no\n", false},
      {"[settings]\nocr_english = 0\n", false},
      {"[設定]\nOCR英語 = いいえ\n", false},
      {"[settings]\nocr_english =  OFF \n", false},
      {"[settings]\nocr_english = False\n", false},
      {"[settings]\nocr_english = はい\n", true},
      {"[settings]\nocr_english = \n", true},
      {"[settings]\nocr_english = nope\n", true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto ini = dir / "zelmo_app.ini";
    write_bytes(ini, c.file);
    EXPECT_EQ(ocr_english_setting(ini), c.on) << c.file;
  }
}

// Numbers are held to 1.0 through 4.0, so 8 gives 4.0 and 0.5 gives 1.0. Text that is not wholly a
// number, such as "2x", gives 1.0, and a full-width digit is accepted.
TEST(OcrSettingsValues, ScaleClampedAndDefaulted) {
  struct Case {
    std::optional<std::string> value;
    double want;
  };
  const Case cases[] = {
      {std::nullopt, 1.0}, {"8", 4.0},   {"0.5", 1.0}, {"", 1.0},    {"abc", 1.0},
      {"2.5", 2.5},        {" 3 ", 3.0}, {"+2", 2.0},  {"-2", 1.0},  {"２", 2.0},
      {"1e0", 1.0},        {"2x", 1.0},  {"nan", 1.0}, {"inf", 4.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr_scale_value(c.value), c.want) << c.value.value_or("-");
}

// Starts without a file to get the default, then rewrites it twice; a value cached between calls
// would still be 1.0 or 2.0 at the next check.
TEST(OcrSettingsValues, ReadAfreshAtEveryCall) {
  TempDir dir;
  const auto ini = dir / "zelmo_app.ini";
  EXPECT_EQ(ocr_scale_setting(ini), 1.0);
  write_bytes(ini, "[settings]\nocr_scale = 2\n");
  EXPECT_EQ(ocr_scale_setting(ini), 2.0);
  write_bytes(ini, "[settings]\nocr_scale = 8\n");
  EXPECT_EQ(ocr_scale_setting(ini), 4.0);
}

}  // namespace
}  // namespace zelmo
