/*
 * Parses one sample text and checks which groups exist and what the plain, localized, list and
 * boolean readers return for their keys.
 */
#include "files/key_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelmo {
namespace {

// Mixes a byte order mark, CRLF and LF line ends, spaces around a key and its value, a repeated
// Name and a group header that is never closed.
const char* const SAMPLE =
    "\xEF\xBB\xBF# comment\r\n"
    "[Desktop Entry]\r\n"
    "Name=Encrypt\r\n"
    "Name[ja]=暗号化\r\n"
    "Name[de]=Verschlüsseln\r\n"
    "  Exec = run\\s--x \"a\\\\b\"  \r\n"
    "Actions=one;two\\;half; ;three;\r\n"
    "Enabled=false\r\n"
    "Count=1\r\n"
    "Odd=maybe\r\n"
    "Name=second copy\r\n"
    "no equals sign\r\n"
    "\r\n"
    "[Desktop Action one]\n"
    "Name[ja_JP]=一(&1)\n"
    "Name[ja]=いち\n"
    "Name=one\n"
    "[broken\n"
    "Lost=yes\n";

TEST(KeyFile, ReadsGroupsKeysAndTheirValueRules) {
  const KeyFile file = KeyFile::parse(SAMPLE);
  const KeyFile::Group* entry = file.group("Desktop Entry");
  ASSERT_NE(entry, nullptr);
  const KeyFile::Group* one = file.group("Desktop Action one");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(file.group("Desktop Action two"), nullptr);
  EXPECT_EQ(file.group("broken"), nullptr);
  // A key below the unclosed header must not be credited to the group before it.
  EXPECT_FALSE(one->contains("Lost"));

  struct Case {
    const KeyFile::Group* group;
    std::string key;
    std::optional<std::string> value;
    std::optional<std::string> localized;
  };
  // Name[ja_JP] wins over Name[ja], which in turn wins over the plain value; a key without
  // translations gives its plain value. Of two Name lines the first counts.
  const std::vector<Case> cases = {
      {entry, "Name", "Encrypt", "暗号化"},
      {entry, "Exec", "run --x \"a\\b\"", "run --x \"a\\b\""},
      {entry, "Missing", std::nullopt, std::nullopt},
      {one, "Name", "one", "一(&1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFile::value(*c.group, c.key), c.value) << c.key;
    EXPECT_EQ(KeyFile::localized(*c.group, c.key), c.localized) << c.key;
  }

  // An escaped semicolon stays inside its item, while the blank item and the empty end are
  // dropped.
  EXPECT_EQ(KeyFile::list(*entry, "Actions"),
            (std::vector<std::string>{"one", "two;half", "three"}));
  EXPECT_TRUE(KeyFile::list(*entry, "Missing").empty());

  // With true as the fallback, Enabled shows that false is really read.
  const std::vector<std::pair<std::string, bool>> booleans = {
      {"Enabled", false}, {"Count", true}, {"Odd", true}, {"Missing", true}};
  for (const auto& [key, expected] : booleans)
    EXPECT_EQ(KeyFile::boolean(*entry, key, true), expected) << key;
}

}  // namespace
}  // namespace zelmo
