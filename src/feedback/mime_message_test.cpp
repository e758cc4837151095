/*
 * Checks the bytes of finished mail messages and of single header fields, without sending
 * anything. A message comes back as one string; lines_of splits it at CR LF, header_of and
 * field_names reduce it to the order of its top-level fields, and expect_well_formed scans the
 * whole of it for line ends and line lengths. The tests go from subjects and field order over body
 * encodings to attachments and multipart messages. Attachments are read from disk, so a test that
 * expects one in the message writes its file into a TempDir first.
 */
#include "feedback/mime_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

// A long subject mixing Japanese, full-width brackets and emoji.
const std::string LONG_SUBJECT = std::string("【不具合】ファイル一覧で") +
                                 "日本語のフォルダ名が正しく" + "表示されない件について" +
                                 "🙂😀🎉" + "（再現手順あり）";

using testing::TempDir;
using testing::write_bytes;

// Splits at CR LF only, so a bare CR or LF stays inside its line. Text after the last CR LF counts
// as a line, but a closing CR LF adds no empty one: "a", CR LF, "b" gives two lines with or
// without a CR LF at the end.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Needs the blank line that ends the header. The + 2 keeps the CR LF of the last field and leaves
// the blank line out.
std::string header_of(const std::string& message) {
  return message.substr(0, message.find("\r\n\r\n") + 2);
}

// The names of the fields in the order written (continuation lines skipped).
std::vector<std::string> field_names(const std::string& header) {
  std::vector<std::string> names;
  for (const auto& line : lines_of(header)) {
    if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
    names.push_back(line.substr(0, line.find(':')));
  }
  return names;
}

// Every line ends with CR LF, none is longer than the hard limit, and every
// header line of the top level and of each part keeps to the fold width.
void expect_well_formed(const std::string& message) {
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\n') {
      // ASSERT leaves only this function, so the calling test goes on with its next check.
      ASSERT_TRUE(i > 0 && message[i - 1] == '\r') << "bare LF at " << i;
    }
    if (message[i] == '\r') {
      ASSERT_TRUE(i + 1 < message.size() && message[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  ASSERT_EQ(message.substr(message.size() - 2), "\r\n");
  // Follows which lines are header lines: true from the start, false after a blank line, true
  // again after a boundary line. Body lines are held to 998 octets only.
  bool in_header = true;
  for (const auto& line : lines_of(message)) {
    EXPECT_LE(line.size(), 998u);
    if (line.rfind("--=_", 0) == 0) {
      in_header = true;
      continue;
    }
    if (line.empty()) in_header = false;
    if (in_header) {
      EXPECT_LE(line.size(), 78u) << line;
    }
  }
}

TEST(MimeText, EncodedWordsFitAndNeverSplitACharacter) {
  const std::vector<std::string> subjects = {
      LONG_SUBJECT,
      std::string(200, 'x'),
      "短い",
      "plain subject with =?UTF-8?B?ZmFrZQ==?= inside",
      "tab\there",
      std::string(1, 'a').append(200, ' ').append("b"),
      "🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉",
  };
  for (const auto& subject : subjects) {
    SCOPED_TRACE(subject);
    const std::string field = text_field("Subject", subject);
    std::string decoded;
    for (const auto& line : lines_of(field)) {
      EXPECT_LE(line.size(), 78u);
      // Matters for the subject with 200 blanks: folding inside that run could leave a line with
      // nothing visible on it.
      EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "a line of blanks only";
      std::size_t at = 0;
      // The opening mark is 10 characters long, so the payload starts at at + 10, and the search
      // for the closing mark skips the question marks of the opening one.
      while ((at = line.find("=?UTF-8?B?", at)) != std::string::npos) {
        const std::size_t end = line.find("?=", at + 10);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end + 2 - at, 75u);
        const auto bytes = decode_base64(line.substr(at + 10, end - at - 10));
        ASSERT_TRUE(bytes.has_value());
        // Each word is checked by itself: a character cut over two words would still join up
        // correctly in decoded, but its halves would not be valid UTF-8.
        EXPECT_TRUE(is_valid_utf8(*bytes)) << "a word splits a character";
        decoded += *bytes;
        at = end + 2;
      }
    }
    // Empty when the subject was written as plain text. Otherwise the words together have to give
    // the whole subject, so the literal that looks like an encoded word fails here if it is passed
    // through as it stands.
    if (!decoded.empty()) {
      EXPECT_EQ(decoded, subject);
    }
  }
}

TEST(MimeText, PlainAsciiStaysReadable) {
  EXPECT_EQ(text_field("Subject", "Crash when opening a folder"),
            "Subject: Crash when opening a folder\r\n");
  // 9 + 60 + 1 + 30 = 100 characters do not fit into 78, so the line breaks at the blank, which
  // becomes the first character of the next line.
  const std::string folded =
      text_field("Subject", std::string(60, 'a') + " " + std::string(30, 'b'));
  EXPECT_EQ(folded, "Subject: " + std::string(60, 'a') + "\r\n " + std::string(30, 'b') + "\r\n");
}

// A line break in any value the user typed must not begin a field of its own.
TEST(MimeInjection, LineBreaksInValuesNeverStartAField) {
  TempDir dir;
  write_bytes(dir / "p.png", "png");
  const std::vector<StoredImage> pictures = {
      {dir / "p.png", "shot.png\r\nContent-Type: text/html", "image/png\r\nX-Evil: 1"}};
  // The values carry CR LF, a lone LF and a lone CR, since a mail reader may take each of them as
  // a line end.
  const std::string message = _eml_bytes(
      "subject\r\nBcc: victim@example.com", "a@example.com\r\nBcc: b@example.com",
      "c@example.com\nX-Injected: 1", "me@example.com\rReply-To: x@example.com", "body", pictures);
  expect_well_formed(message);
  EXPECT_EQ(field_names(header_of(message)),
            (std::vector<std::string>{"Subject", "From", "To", "Cc", "X-Unsent", "MIME-Version",
                                      "Content-Type"}));
  for (const auto& line : lines_of(message)) {
    for (const char* bad :
         {"Bcc:", "X-Injected:", "Reply-To:", "X-Evil:", "Content-Type: text/html"}) {
      // The typed text may survive inside a line; only a line that begins with it would be a
      // field.
      EXPECT_NE(line.rfind(bad, 0), 0u) << line;
    }
  }
  EXPECT_NE(message.find("Content-Type: application/octet-stream\r\n"), std::string::npos);
}

TEST(MimeHeader, FieldsInOrderForEachForm) {
  struct Case {
    bool eml;
    std::string sender;
    std::string cc;
    std::vector<std::string> names;
  };
  // An empty sender drops From, and a copy value that is empty or only blanks drops Cc. X-Unsent
  // belongs to the eml form alone. Without attachments the top level carries the body's
  // Content-Transfer-Encoding itself.
  const std::vector<Case> cases = {
      {true,
       "",
       "",
       {"Subject", "To", "X-Unsent", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"}},
      {true,
       "me@example.com",
       "c@example.com",
       {"Subject", "From", "To", "Cc", "X-Unsent", "MIME-Version", "Content-Type",
        "Content-Transfer-Encoding"}},
      {false,
       "me@example.com",
       "",
       {"Subject", "From", "To", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"}},
      {false,
       "me@example.com",
       "  ",
       {"Subject", "From", "To", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"}},
  };
  for (const auto& c : cases) {
    const std::string message =
        c.eml ? _eml_bytes("件名", "to@example.com", c.cc, c.sender, "本文", {})
              : smtp_message_bytes("件名", "to@example.com", c.cc, c.sender, "本文", {});
    EXPECT_EQ(field_names(header_of(message)), c.names) << message;
    EXPECT_EQ(message.find("Date:"), std::string::npos);
    EXPECT_EQ(message.find("Message-ID:"), std::string::npos);
    if (c.eml) {
      EXPECT_NE(message.find("\r\nX-Unsent: 1\r\n"), std::string::npos);
    }
  }
}

TEST(MimeBody, TransferEncodingFollowsContentAndLineLength) {
  struct Case {
    std::string body;
    std::string encoding;
  };
  // The limit is 78 octets, not characters: 26 + 3 + 49 = 78 stays 8bit, and one more x makes 79
  // and needs an encoding. That line, with a single Japanese character, becomes quoted-printable,
  // while 270 octets without any ASCII become base64. A NUL forces an encoding even in a short
  // line; the explicit length of 10 keeps the string from ending at it.
  const std::vector<Case> cases = {
      {"hello\nworld\n", "7bit"},
      {std::string(78, 'a'), "7bit"},
      {std::string(79, 'a'), "quoted-printable"},
      {"こんにちは\n", "8bit"},
      {std::string(26, 'x') + "あ" + std::string(49, 'y'), "8bit"},  // 78 octets
      {std::string(27, 'x') + "あ" + std::string(49, 'y'), "quoted-printable"},
      {[] {
         std::string s;
         for (int i = 0; i < 30; ++i) s += "日本語";
         return s;
       }(),
       "base64"},
      {std::string("nul\0inside", 10), "quoted-printable"},
  };
  for (const auto& c : cases) {
    const EncodedText text = encode_text_body(c.body);
    EXPECT_EQ(text.encoding, c.encoding) << c.body;
    for (const auto& line : lines_of(text.content)) EXPECT_LE(line.size(), 78u);
  }
}

TEST(MimeBody, LineEndsBecomeCrLf) {
  // LF, CR LF and a lone CR each give one CR LF, so an existing pair is not doubled.
  EXPECT_EQ(encode_text_body("a\nb\r\nc\rd").content, "a\r\nb\r\nc\r\nd");
}

TEST(MimeQuotedPrintable, KnownEncodings) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A line holds at most 76 characters, the = of a soft break included. 80 letters give 75 and the
  // =, then 5; exactly 76 need no break. An escape is not cut: after 74 letters =C3 would end at
  // 77, so it moves down, while after 73 the =3D ends at 76 and stays. A blank or tab is escaped
  // only at the end of a line.
  const std::vector<Case> cases = {
      {"a=b", "a=3Db"},
      {"end blank \r\nnext\t", "end blank=20\r\nnext=09"},
      {"é", "=C3=A9"},
      {std::string(80, 'a'), std::string(75, 'a') + "=\r\n" + std::string(5, 'a')},
      {std::string(76, 'a'), std::string(76, 'a')},
      {std::string(74, 'a') + "é", std::string(74, 'a') + "=\r\n=C3=A9"},
      {std::string(73, 'a') + "=", std::string(73, 'a') + "=3D"},
      {std::string(75, 'a') + " ", std::string(75, 'a') + "=\r\n=20"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_printable(c.in), c.out) << c.in;
}

TEST(MimeAttachment, DispositionNamesTheFile) {
  struct Case {
    std::string name;
    std::string field;
  };
  // ASCII names go into a quoted string, with inner quotes escaped by a backslash; the apostrophe
  // and the percent sign need no escape there. Other names take the starred form, as
  // percent-encoded UTF-8.
  const std::vector<Case> cases = {
      {"shot.png", "Content-Disposition: attachment;\r\n filename=\"shot.png\"\r\n"},
      {"a \"b\".png", "Content-Disposition: attachment;\r\n filename=\"a \\\"b\\\".png\"\r\n"},
      {"画面.png",
       "Content-Disposition: attachment;\r\n filename*=UTF-8''%E7%94%BB%E9%9D%A2.png\r\n"},
      {"a b'c%.png", "Content-Disposition: attachment;\r\n filename=\"a b'c%.png\"\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(disposition_field(c.name), c.field);
}

TEST(MimeAttachment, LongAsciiNamesContinueQuoted) {
  // The first piece fills its line exactly: 13 characters up to the opening quote, 63 letters,
  // then the closing quote and semicolon make 78. The other 7 letters begin the second piece.
  const std::string name = std::string(70, 'n') + " \"q\" " + std::string(20, 'm') + ".png";
  EXPECT_EQ(disposition_field(name), "Content-Disposition: attachment;\r\n filename*0=\"" +
                                         std::string(63, 'n') + "\";\r\n filename*1=\"" +
                                         std::string(7, 'n') + " \\\"q\\\" " +
                                         std::string(20, 'm') + ".png\"\r\n");
}

TEST(MimeAttachment, LongJapaneseNamesContinueOverLines) {
  const std::string name = "エラー画面のスクリーンショット（保存ダイアログ表示中）その二.png";
  const std::string field = disposition_field(name);
  EXPECT_NE(field.find(" filename*0*=UTF-8''%E3"), std::string::npos) << field;
  EXPECT_NE(field.find(" filename*1*="), std::string::npos) << field;
  for (const auto& line : lines_of(field)) EXPECT_LE(line.size(), 78u);
}

TEST(MimeAttachment, MediaTypeRule) {
  TempDir dir;
  write_bytes(dir / "a.bin", "x");
  struct Case {
    std::string mime;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"image/png", "image/png"},
      {"image/svg+xml", "image/svg+xml"},
      {"image", "application/octet-stream"},
      {"image/", "application/octet-stream"},
      {"/png", "application/octet-stream"},
      {"", "application/octet-stream"},
      {"image/png; x=1", "application/octet-stream"},
      {"image/" + std::string(200, 'p'), "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const std::string message =
        _eml_bytes("s", "t@example.com", "", "", "body", {{dir / "a.bin", "a.bin", c.mime}});
    // The base64 line directly after the type ties the match to the attachment, as the short text
    // part is not sent in base64.
    EXPECT_NE(
        message.find("\r\nContent-Type: " + c.type + "\r\nContent-Transfer-Encoding: base64\r\n"),
        std::string::npos)
        << c.mime;
  }
}

TEST(MimeAttachment, UnreadableFilesAreLeftOut) {
  TempDir dir;
  write_bytes(dir / "a.png", "first");
  write_bytes(path_from_utf8(path_to_utf8(dir / "画面.png")), "third");
  // The second file was not written and the third path is a folder. Both are skipped without an
  // error, and the readable ones keep their order.
  const std::vector<StoredImage> pictures = {
      {dir / "a.png", "a.png", "image/png"},
      {dir / "gone.png", "gone.png", "image/png"},
      {dir.path(), "folder.png", "image/png"},
      {path_from_utf8(path_to_utf8(dir / "画面.png")), "画面.png", "image/png"},
  };
  const std::string message = _eml_bytes("s", "t@example.com", "", "", "body", pictures);
  expect_well_formed(message);
  EXPECT_EQ(message.find("gone.png"), std::string::npos);
  EXPECT_EQ(message.find("folder.png"), std::string::npos);
  const std::size_t first = message.find("filename=\"a.png\"");
  const std::size_t last = message.find("filename*=UTF-8''%E7%94%BB%E9%9D%A2.png");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
  EXPECT_NE(message.find("dGhpcmQ=\r\n"), std::string::npos);  // "third"
}

TEST(MimeMultipart, BoundaryIsNotInTheText) {
  TempDir dir;
  write_bytes(dir / "a.png", "x");
  // Two texts shaped like boundaries, one with the leading dashes and one without. The check below
  // searches for the bare boundary value, so it would catch either.
  const std::string body = "--=_zelmo_part_0\n=_zelmo_part_1";
  const std::string message =
      _eml_bytes("s", "t@example.com", "", "", body, {{dir / "a.png", "a.png", "image/png"}});
  const std::size_t at = message.find("boundary=\"") + 10;
  const std::string boundary = message.substr(at, message.find('"', at) - at);
  EXPECT_EQ(body.find(boundary), std::string::npos) << boundary;
  expect_well_formed(message);
}

TEST(MimeMultipart, WellFormedForAwkwardInput) {
  TempDir dir;
  write_bytes(dir / "big.bin", std::string(5000, '\xff'));
  const std::vector<std::string> bodies = {"", "x", std::string(3000, 'a'),
                                           "行1\n" + std::string(500, 'z') + "\n"};
  for (const auto& body : bodies) {
    // 300 letters without a blank leave no place to fold, so the subject has to be split in
    // another way to stay within 78.
    expect_well_formed(_eml_bytes(std::string(300, 'S'), "a@example.com, 山田 <y@example.com>", "",
                                  "", body, {{dir / "big.bin", "big.bin", "x/y"}}));
    expect_well_formed(
        _eml_bytes(LONG_SUBJECT + LONG_SUBJECT, "a@example.com", LONG_SUBJECT + " <c@example.com>",
                   "\"差出人 太郎\" <me@example.com>", body,
                   {{dir / "big.bin", LONG_SUBJECT + "のスクリーンショット.png", "image/png"},
                    {dir / "big.bin", std::string(150, 'n') + ".png", "image/png"}}));
    expect_well_formed(smtp_message_bytes("件名", "a@example.com", "", "me@example.com", body, {}));
  }
}

}  // namespace
}  // namespace zelmo::feedback
