/*
 * Checks the shortcut reader on links built in memory: a LinkFixture describes a link,
 * shell_link_bytes turns it into a file's bytes, and parse_shell_link followed by
 * shell_link_target must name the expected target. One table of cases serves both as exact
 * expectations and as seeds for the tests that cut or corrupt bytes. Those tests accept either an
 * answer or a ShellLinkError, while the hand-made damage must be refused.
 */
#include "files/shell_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/shell_link_writer_test.h"

namespace zelmo {
namespace {

using testing::LinkFixture;
using testing::LinkText;
using testing::shell_link_bytes;

// Code page 932 bytes of the Japanese names used below.
const std::string BUNSHO = "\x95\xb6\x8f\x91";   // 文書
const std::string HOUKOKU = "\x95\xf1\x8d\x90";  // 報告
const std::string KYOUYUU = "\x8b\xa4\x97\x4c";  // 共有
const std::string SHIRYOU = "\x8e\x91\x97\xbf";  // 資料

// `folder` and `style` affect the target only when it comes from the relative path; the other
// cases just have to fill them in.
struct TargetCase {
  const char* label;
  LinkFixture link;
  std::string folder;
  PathStyle style;
  std::string target;
};

std::vector<TargetCase> target_cases() {
  std::vector<TargetCase> cases;
  {
    LinkFixture f;
    f.with_link_info = true;
    // Base and suffix are joined with nothing between them, so the base brings its own trailing
    // backslash.
    f.local_base_path = LinkText{"C:\\" + BUNSHO + "\\", ""};
    f.common_path_suffix = LinkText{HOUKOKU + ".xlsx", ""};
    cases.push_back(
        {"local path in code page 932", f, "/links", PathStyle::posix, "C:\\文書\\報告.xlsx"});
  }
  {
    LinkFixture f;
    // The length is given because the bytes contain zeros, and a plain C string would end at the
    // first. The parser steps over the list by its count without looking inside.
    f.id_list = std::string(
        "\x14\x00\x1f\x50\xe0\x4f\xd0\x20\xea\x3a\x69\x10\xa2\xd8\x08\x00"
        "\x2b\x30\x30\x9d\x00\x00",
        22);
    f.with_link_info = true;
    f.unicode_info = true;
    // The two texts differ on purpose: reading the code page 932 one by mistake would give a
    // target with question marks.
    f.local_base_path = LinkText{"C:\\??\\", "C:\\文書\\報告.xlsx"};
    f.common_path_suffix = LinkText{"", ""};
    f.relative_path = "..\\ignored.txt";
    cases.push_back({"Unicode local path after an item list", f, "/links", PathStyle::posix,
                     "C:\\文書\\報告.xlsx"});
  }
  {
    LinkFixture f;
    f.with_link_info = true;
    // Unlike a local base, the share has no trailing backslash; shell_link_target adds one before
    // a suffix that is not empty.
    f.net_name = LinkText{"\\\\server\\" + KYOUYUU, ""};
    f.common_path_suffix = LinkText{SHIRYOU + "\\a.txt", ""};
    cases.push_back({"network share in code page 932", f, "/links", PathStyle::posix,
                     "\\\\server\\共有\\資料\\a.txt"});
  }
  {
    LinkFixture f;
    f.with_link_info = true;
    f.unicode_info = true;
    f.unicode_network = true;
    f.net_name = LinkText{"\\\\SERVER\\?", "\\\\server\\共有"};
    f.device_name = LinkText{"Z:", "Z:"};
    f.common_path_suffix = LinkText{"?", "資料"};
    cases.push_back({"Unicode network share with a device", f, "/links", PathStyle::posix,
                     "\\\\server\\共有\\資料"});
  }
  {
    LinkFixture f;
    f.with_link_info = true;
    f.net_name = LinkText{"\\\\server\\share", ""};
    cases.push_back(
        {"network share without suffix", f, "/links", PathStyle::posix, "\\\\server\\share"});
  }
  {
    LinkFixture f;
    // A 12-byte block with another signature comes first, so the environment block is found only
    // if the reader moves on by each block's size.
    f.extra_before_environment =
        std::string("\x0c\x00\x00\x00\x09\x00\x00\xa0\x00\x00\x00\x00", 12);
    f.environment_target = LinkText{"", "%USERPROFILE%\\デスクトップ"};
    cases.push_back({"environment block, Unicode", f, "/links", PathStyle::posix,
                     "%USERPROFILE%\\デスクトップ"});
  }
  {
    LinkFixture f;
    f.unicode_strings = false;
    // With the Unicode field empty, read_extra_data falls back to the code page 932 field.
    f.environment_target = LinkText{"%windir%\\" + SHIRYOU, ""};
    cases.push_back(
        {"environment block, code page 932 only", f, "/links", PathStyle::posix, "%windir%\\資料"});
  }
  {
    LinkFixture f;
    // The strings have no offsets and follow one another, so the name must be consumed for the
    // relative path to be read from the right place.
    f.name = "報告";
    f.relative_path = ".\\資料\\a.txt";
    cases.push_back({"relative path on a POSIX host", f, "/share/links", PathStyle::posix,
                     "/share/links/資料/a.txt"});
    cases.push_back(
        {"relative path on Windows", f, "C:\\links", PathStyle::windows, "C:\\links\\資料\\a.txt"});
  }
  {
    LinkFixture f;
    f.unicode_strings = false;
    f.relative_path = "..\\" + SHIRYOU;
    cases.push_back(
        {"relative path in code page 932", f, "/share/links", PathStyle::posix, "/share/資料"});
  }
  {
    LinkFixture f;
    // The link info is dropped but still has to be measured, since the relative path starts after
    // it.
    f.force_no_link_info = true;
    f.with_link_info = true;
    f.local_base_path = LinkText{"C:\\old.txt", ""};
    f.relative_path = "new.txt";
    cases.push_back(
        {"link info that Windows ignores", f, "/links", PathStyle::posix, "/links/new.txt"});
  }
  {
    LinkFixture f;
    f.name = "名前だけ";
    f.arguments = "/x";
    cases.push_back({"no target at all", f, "/links", PathStyle::posix, ""});
  }
  return cases;
}

TEST(ShellLinkTest, TargetOfEachKindOfLink) {
  for (const TargetCase& c : target_cases()) {
    SCOPED_TRACE(c.label);
    const ShellLink link = parse_shell_link(shell_link_bytes(c.link));
    EXPECT_EQ(shell_link_target(link, c.folder, c.style), c.target);
  }
}

TEST(ShellLinkTest, ReadsEveryStringOfTheStringData) {
  for (bool unicode : {true, false}) {
    SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
    LinkFixture f;
    f.unicode_strings = unicode;
    f.name = "note";
    f.relative_path = "..\\a.txt";
    f.working_dir = "C:\\work";
    f.arguments = "-v \"x y\"";
    f.icon_location = "%SystemRoot%\\icon.dll";
    // Plain ASCII reads the same in both encodings, so one set of expectations serves both rounds.
    f.environment_target = LinkText{"C:\\env", "C:\\env"};
    const ShellLink link = parse_shell_link(shell_link_bytes(f));
    EXPECT_EQ(link.name, "note");
    EXPECT_EQ(link.relative_path, "..\\a.txt");
    EXPECT_EQ(link.working_dir, "C:\\work");
    EXPECT_EQ(link.arguments, "-v \"x y\"");
    EXPECT_EQ(link.icon_location, "%SystemRoot%\\icon.dll");
    EXPECT_EQ(link.environment_target, "C:\\env");
  }
}

// Overwrites four bytes in place, so later offsets keep their meaning. `at + 4` must not pass the
// end, or the string would grow.
std::string with_u32(std::string bytes, std::size_t at, std::uint32_t value) {
  std::string v;
  testing::put32(v, value);
  return bytes.replace(at, 4, v);
}

TEST(ShellLinkTest, DamagedLinksAreRefused) {
  LinkFixture local;
  local.with_link_info = true;
  local.local_base_path = LinkText{"C:\\a", ""};
  local.relative_path = "a";
  const std::string good = shell_link_bytes(local);
  // The undamaged link has to parse first, so that a refusal below comes from the damage.
  ASSERT_EQ(shell_link_target(parse_shell_link(good), "/", PathStyle::posix), "C:\\a");
  // Without an item list the link info follows the 76-byte header directly. In env_bytes the
  // environment block starts at this same offset.
  const std::size_t info = 0x4C;
  LinkFixture env;
  env.environment_target = LinkText{"C:\\e", "C:\\e"};
  const std::string env_bytes = shell_link_bytes(env);

  // Flags 0x83 are 0x80, 0x2 and 0x1, so an item list is expected and its count then reads 0xFFFF.
  // A link info size of 8 leaves the flags at offset 8 outside the window. An offset equal to the
  // size is in range but leaves no NUL to find. An environment block of 0x20 bytes fits the file
  // and fails only the comparison with 0x314.
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"text file", std::string(200, 'x')},
      {"header size other than 0x4C", with_u32(good, 0, 0x50)},
      {"other class id", with_u32(good, 4, 0x00021402)},
      {"header cut short", good.substr(0, 0x40)},
      {"item list longer than the file", with_u32(good, 0x14, 0x83).replace(0x4C, 2, "\xff\xff")},
      {"link info longer than the file", with_u32(good, info, 0x10000)},
      {"link info too short for its header", with_u32(good, info, 8)},
      {"local path offset past the link info", with_u32(good, info + 16, 0x1000)},
      {"local path offset at the end of the link info",
       with_u32(good, info + 16, static_cast<unsigned char>(good[info]))},
      {"string count past the end", good.substr(0, good.size() - 5)},
      {"environment block of the wrong size", with_u32(env_bytes, 0x4C, 0x20)},
      {"extra block longer than the file", with_u32(env_bytes, 0x4C, 0x400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_THROW(parse_shell_link(c.bytes), ShellLinkError);
  }
}

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  for (const TargetCase& c : target_cases()) seeds.push_back(shell_link_bytes(c.link));
  return seeds;
}

// Parses a copy that owns exactly `size` bytes of the heap, so the address
// sanitizer sees any read past its end.
void parse_exact_copy(const std::string& bytes, std::size_t size) {
  const auto copy = std::make_unique<char[]>(size == 0 ? 1 : size);
  std::memcpy(copy.get(), bytes.data(), size);
  try {
    const ShellLink link = parse_shell_link(std::string_view(copy.get(), size));
    // The target is built as well, so that joining and normalising damaged text is exercised; its
    // value does not matter.
    shell_link_target(link, "/links", PathStyle::posix);
  } catch (const ShellLinkError&) {
    // A refusal is a right answer for damaged bytes; any other failure is not.
  }
}

TEST(ShellLinkTest, EveryTruncationIsAnsweredOrRefused) {
  for (const std::string& seed : fuzz_seeds()) {
    // Stops one byte short of the whole link, which TargetOfEachKindOfLink already covers.
    for (std::size_t size = 0; size < seed.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_NO_THROW(parse_exact_copy(seed, size));
    }
  }
}

TEST(ShellLinkTest, CorruptedBytesAreAnsweredOrRefused) {
  const std::vector<std::string> seeds = fuzz_seeds();
  // The fixed seed makes each run produce the same bytes, so the round number in a failure is
  // enough to repeat it.
  std::mt19937 random(20261217);
  for (int round = 0; round < 4000; ++round) {
    // Takes the seeds in turn: with 12 cases, 4000 rounds use each at least 333 times.
    std::string bytes = seeds[round % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % bytes.size();
      // Half the time a whole field gets an extreme value, where bounds
      // checks that add before comparing would overflow.
      if (random() % 2 == 0 && at + 4 <= bytes.size()) {
        const std::uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFC, 0x4C};
        bytes = with_u32(bytes, at, extremes[random() % 6]);
      } else {
        // Also taken when fewer than four bytes remain after `at`, so a change never alters the
        // length.
        bytes[at] = static_cast<char>(random());
      }
    }
    SCOPED_TRACE(round);
    EXPECT_NO_THROW(parse_exact_copy(bytes, bytes.size()));
  }
}

}  // namespace
}  // namespace zelmo
