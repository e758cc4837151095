// The clipboard's formats: Explorer's drop-effect bytes and the URI texts
// that Files/Nautilus, Thunar and Dolphin read and write, both ways.
#include "files/clipboard.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using Paths = std::vector<std::string>;
using namespace std::string_literals;

// Matching is exact and lowercase: "MOVE" and "cut" fall to the copy bytes just as an empty mode
// does, so an unknown word can't turn a paste into a move.
TEST(DropEffect, BytesForEachMode) {
  EXPECT_EQ(drop_effect_bytes("move"), (std::array<std::uint8_t, 4>{2, 0, 0, 0}));
  for (const char* mode : {"copy", "", "MOVE", "cut"})
    EXPECT_EQ(drop_effect_bytes(mode), (std::array<std::uint8_t, 4>{5, 0, 0, 0})) << mode;
}

// The byte is a set of bits: 6 is 4+2 and still a move, while 3 is 2+1 and a copy because bit 1 is
// set. A missing byte counts as a copy, which leaves the source files in place.
TEST(DropEffect, ModeFromFirstByte) {
  // A move only when the move bit is set and the copy bit is not.
  const std::pair<std::optional<std::uint8_t>, const char*> cases[] = {
      {2, "move"}, {6, "move"}, {0x82, "move"}, {3, "copy"}, {5, "copy"},
      {1, "copy"}, {4, "copy"}, {0, "copy"},    {7, "copy"}, {std::nullopt, "copy"},
  };
  // The byte goes through std::to_string because a uint8_t sent to the stream would print as a
  // character.
  for (auto [byte, want] : cases)
    EXPECT_EQ(mode_from_drop_effect(byte), want) << (byte ? std::to_string(*byte) : "missing");
  // What we write reads back as what was meant.
  EXPECT_EQ(mode_from_drop_effect(drop_effect_bytes("move")[0]), "move");
  EXPECT_EQ(mode_from_drop_effect(drop_effect_bytes("copy")[0]), "copy");
}

TEST(FileUri, NamesThatNeedEscapingSurviveBothWays) {
  // Each row is checked in both directions, so the URI must be the exact spelling file_uri writes:
  // uppercase hex, with characters such as ( ) + = , @ ~ ' left bare. Spellings that are only
  // accepted when reading belong in the next test.
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a.txt", "file:///tmp/a.txt"},
      {"/tmp/a b.txt", "file:///tmp/a%20b.txt"},
      {"/tmp/#1 100%.txt", "file:///tmp/%231%20100%25.txt"},
      {"/tmp/ゼルモ.txt", "file:///tmp/%E3%82%BC%E3%83%AB%E3%83%A2.txt"},
      {"/tmp/q?x;y", "file:///tmp/q%3Fx%3By"},
      {"/tmp/(a)+b=c,d@e~f's", "file:///tmp/(a)+b=c,d@e~f's"},
      {"/tmp/line\nbreak", "file:///tmp/line%0Abreak"},
      {"/", "file:///"},
      // テスト.txt in Shift_JIS: the URI carries the name's real bytes, the
      // text their stand-in characters (U+EF83 for 0x83).
      {"/tmp/\uEF83e\uEF83X\uEF83g.txt", "file:///tmp/%83e%83X%83g.txt"},
      {"/tmp/caf\uEFE9", "file:///tmp/caf%E9"},
  };
  for (auto [path, uri] : cases) {
    EXPECT_EQ(file_uri(path), uri) << path;
    EXPECT_EQ(path_from_file_uri(uri), path) << uri;
  }
  // Linux's clipboard_put_files relies on this empty result to refuse a path that isn't absolute
  // before it touches the clipboard.
  for (const char* relative : {"", "tmp/a", "./a", "~/a"})
    EXPECT_EQ(file_uri(relative), std::nullopt) << relative;
}

TEST(FileUri, OnlyLocalFileUrisGiveAPath) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file://localhost/tmp/a", "/tmp/a"},
      {"FILE:///tmp/a", "/tmp/a"},
      {"file:/tmp/a%20b", "/tmp/a b"},
      {"file:///tmp/%e3%82%bc", "/tmp/ゼ"},
      {"file://server/share/a", std::nullopt},
      {"https://example.invalid/a", std::nullopt},
      {"sftp://host/tmp/a", std::nullopt},
      {"file://", std::nullopt},
      {"file:tmp/a", std::nullopt},
      {"/tmp/a", std::nullopt},
      {"file:///tmp/a#frag", std::nullopt},
      {"file:///tmp/100%", std::nullopt},
      {"file:///tmp/%zz", std::nullopt},
      {"file:///tmp/a%2Fb", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/%FF", "/tmp/\uEFFF"},  // not UTF-8: the byte's stand-in
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(path_from_file_uri(uri), path) << uri;
}

TEST(ClipFormats, WhatWePlaceForCopyAndCut) {
  const Paths paths = {"/home/u/a b.txt", "/home/u/ゼルモ#1"};
  const std::string u1 = "file:///home/u/a%20b.txt";
  const std::string u2 = "file:///home/u/%E3%82%BC%E3%83%AB%E3%83%A2%231";
  // The separators differ by format: the URI list closes every line with CRLF, while the GNOME
  // text puts a bare LF between lines and none after the last.
  EXPECT_EQ(uri_list_text(paths), u1 + "\r\n" + u2 + "\r\n");
  EXPECT_EQ(gnome_copied_files_text(paths, "copy"), "copy\n" + u1 + "\n" + u2);
  EXPECT_EQ(gnome_copied_files_text(paths, "move"), "cut\n" + u1 + "\n" + u2);
  EXPECT_EQ(kde_cut_selection_text("move"), "1");
  EXPECT_EQ(kde_cut_selection_text("copy"), "0");
  EXPECT_EQ(paths_text(paths), "/home/u/a b.txt\n/home/u/ゼルモ#1");
  EXPECT_EQ(paths_text({}), "");

  // Each text reads back as the same files and mode.
  for (const char* mode : {"copy", "move"}) {
    std::optional<ClipFiles> gnome =
        clip_from_gnome_copied_files(gnome_copied_files_text(paths, mode));
    // Stops the test here on an empty result, since the next lines dereference it.
    ASSERT_TRUE(gnome);
    EXPECT_EQ(gnome->paths, paths);
    EXPECT_EQ(gnome->mode, mode);
    // A URI list carries no mode of its own, so the cut survives only through the KDE mark passed
    // beside it.
    ClipFiles kde = clip_from_uri_list(uri_list_text(paths), kde_cut_selection_text(mode));
    EXPECT_EQ(kde.paths, paths);
    EXPECT_EQ(kde.mode, mode);
  }
}

TEST(ClipFormats, GnomeCopiedFilesFromOtherFileManagers) {
  struct Case {
    std::string text;
    std::optional<Paths> paths;  // nothing: not this format at all
    // Not compared in rows without paths, as the loop moves on before reaching it.
    const char* mode;
  };
  // Only "cut" or "copy" as the first line makes it this format; our own word "move" does not.
  // Nothing and an empty list differ for Linux's clipboard_get_files: nothing lets it try the URI
  // list, an empty list is its final answer. The row with \0 needs the s suffix, or the string
  // would end before the NUL.
  const Case cases[] = {
      {"cut\nfile:///tmp/a\nfile:///tmp/b", Paths{"/tmp/a", "/tmp/b"}, "move"},
      {"copy\nfile:///tmp/a\n", Paths{"/tmp/a"}, "copy"},
      {"cut\r\nfile:///tmp/a%20b\r\nfile:///tmp/c\r\n", Paths{"/tmp/a b", "/tmp/c"}, "move"},
      {"cut\nfile:///tmp/a\nhttps://x.invalid/b\n\nfile://host/c", Paths{"/tmp/a"}, "move"},
      {"cut\nfile:///tmp/a\n\0"s, Paths{"/tmp/a"}, "move"},
      {"cut\nhttps://x.invalid/b", Paths{}, "copy"},  // no files: nothing to move
      {"cut", Paths{}, "copy"},
      {"move\nfile:///tmp/a", std::nullopt, "copy"},
      {"file:///tmp/a", std::nullopt, "copy"},
      {"", std::nullopt, "copy"},
  };
  for (const Case& c : cases) {
    std::optional<ClipFiles> got = clip_from_gnome_copied_files(c.text);
    // Must be an ASSERT: when a result comes back for a row without paths, going on would
    // dereference the empty c.paths.
    ASSERT_EQ(got.has_value(), c.paths.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->paths, *c.paths) << c.text;
    EXPECT_EQ(got->mode, c.mode) << c.text;
  }
}

TEST(ClipFormats, UriListWithTheKdeCutMark) {
  struct Case {
    std::string list;
    // Nothing stands for an owner that doesn't offer the KDE format, as opposed to one that offers
    // it empty; both read as a copy.
    std::optional<std::string> kde;
    Paths paths;
    const char* mode;
  };
  // A leading # makes a line a comment, even before a file URI, whereas %23 is part of a name. The
  // web link marked "1" comes back as a copy because no file is left to move.
  const Case cases[] = {
      {"file:///tmp/a\r\nfile:///tmp/b\r\n", std::nullopt, {"/tmp/a", "/tmp/b"}, "copy"},
      {"file:///tmp/a\r\n", "1", {"/tmp/a"}, "move"},
      {"file:///tmp/a\n", "1\0"s, {"/tmp/a"}, "move"},
      {"file:///tmp/a", "0", {"/tmp/a"}, "copy"},
      {"file:///tmp/a", "", {"/tmp/a"}, "copy"},
      {"# a comment\r\nfile:///tmp/%23x\r\n#file:///tmp/skipped\r\n",
       std::nullopt,
       {"/tmp/#x"},
       "copy"},
      {"  file:///tmp/a  \n\n\nfile:///tmp/b", std::nullopt, {"/tmp/a", "/tmp/b"}, "copy"},
      {"https://x.invalid/page\r\n", "1", {}, "copy"},
      {"", std::nullopt, {}, "copy"},
  };
  for (const Case& c : cases) {
    ClipFiles got = clip_from_uri_list(c.list, c.kde);
    EXPECT_EQ(got.paths, c.paths) << c.list;
    EXPECT_EQ(got.mode, c.mode) << c.list;
  }
}

}  // namespace
}  // namespace zelmo
