// The produced messages read back by another implementation: Python's email
// package, which decodes what mail programs decode (encoded words, RFC 2231
// names, the transfer encodings) and lists what it finds malformed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/json.h"
#include "feedback/mime_message.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

// A long subject mixing Japanese, full-width brackets and emoji.
const std::string LONG_SUBJECT = std::string("【不具合】ファイル一覧で") +
                                 "日本語のフォルダ名が正しく" + "表示されない件について" +
                                 "🙂😀🎉" + "（再現手順あり）";

using testing::TempDir;
using testing::write_bytes;

// Prints one JSON object describing the message. A message that is not multipart counts as its own
// single part, so parts[0] is the body in both shapes and the rest are attachments. Attachment
// bytes travel as hex because JSON cannot hold raw bytes, and field names are lowercased so that a
// lookup does not depend on their spelling. An absent field gives None, which arrives in the test
// as null.
const char* READER = R"PY(
import email, email.policy, json, sys
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
defects = [str(d) for d in m.defects]
def header(name):
    h = m[name]
    if h is None:
        return None
    defects.extend(str(d) for d in h.defects)
    return str(h)
def addresses(name):
    h = m[name]
    return [[a.display_name, a.addr_spec] for a in h.addresses] if h is not None else None
parts = list(m.iter_parts()) if m.is_multipart() else [m]
for p in parts:
    defects.extend(str(d) for d in p.defects)
out = {
    'subject': header('subject'), 'from': addresses('from'), 'to': addresses('to'),
    'cc': addresses('cc'), 'unsent': header('x-unsent'), 'type': m.get_content_type(),
    'body': parts[0].get_content(), 'keys': [k.lower() for k in m.keys()],
    'attachments': [{'name': p.get_filename(), 'type': p.get_content_type(),
                     'disposition': p.get_content_disposition(),
                     'hex': p.get_payload(decode=True).hex()} for p in parts[1:]],
}
out['defects'] = defects
print(json.dumps(out))
)PY";

// Null means the reader could not be started or ended with an error, such as a Python exception.
// Both files are written anew on each call, so one directory serves all the cases.
json read_back(const TempDir& dir, const std::string& message) {
  write_bytes(dir / "message.eml", message);
  write_bytes(dir / "reader.py", READER);
  const std::string command = "/usr/bin/python3 '" + (dir / "reader.py").string() + "' '" +
                              (dir / "message.eml").string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return nullptr;
  std::string output;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The pipe is read to its end first; pclose then waits for Python and gives its exit status, so
  // output from a failed run is never parsed.
  if (pclose(pipe) != 0) return nullptr;
  return json::parse(output);
}

// Lowercase digits, to match what Python's bytes.hex() prints. The unsigned type matters: a
// negative char would index before the start of the digits.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// CR LF and a lone CR each become one LF, and an LF passes through: "a\r\nb\rc" gives "a\nb\nc".
std::string lf_lines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The repeated text makes a line of 120 characters, 360 bytes in UTF-8, which is past the 78 byte
// limit and forces a transfer encoding. Base64 wins, since quoted-printable needs three characters
// for each Japanese byte. The blanks before a line end and the text that looks like an encoded
// word must come back unchanged.
std::string long_japanese_body() {
  std::string s = "ファイル一覧で不具合があります。\n";
  for (int i = 0; i < 40; ++i) s += "長い行";
  s += "\n末尾に空白   \n=?UTF-8?B?not-a-word?=\n";
  return s;
}

TEST(EmlReadBack, AMailProgramDecodesWhatWasWritten) {
  TempDir dir;
  std::string binary;
  // 7 and 256 share no factor, so every byte value turns up within the first 256 steps, NUL, CR
  // and LF included.
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>(i * 7 % 256);
  write_bytes(dir / "one.png", binary);
  write_bytes(dir / "two.jpg", "\xff\xd8\xff small");
  struct Case {
    std::string subject;
    std::string to;
    std::string cc;
    std::string sender;
    std::string body;
    std::vector<StoredImage> pictures;
    json to_parsed;  // null: a value made of an injection attempt, not an address list
    // Null when cc is empty, as the message then has no Cc field.
    json cc_parsed;
  };
  // Each case drives another path of the writer. "mixed" has 205 bytes with CR LF ends: 217
  // characters as quoted-printable against 284 as Base64, so the former is chosen. "spaced" has a
  // run of blanks that cannot be folded, so its ASCII subject becomes encoded words. The name with
  // 120 letters needs continued parameters, and the body without a final line end must not gain
  // one.
  const std::vector<Case> cases = {
      {LONG_SUBJECT + "、それと検索も遅い",
       "support@example.com, 山田 太郎 <yamada@example.co.jp>",
       "\"Sato, Hanako\" <sato@example.com>",
       "me@example.com",
       long_japanese_body(),
       {{dir / "one.png", "エラー画面のスクリーンショット（保存ダイアログ表示中）その二.png",
         "image/png"},
        {dir / "missing.png", "消えた.png", "image/png"},
        {dir / "two.jpg", "two \"quoted\".jpg", "image/jpeg"},
        {dir / "two.jpg", std::string(120, 'n') + " long \"name\".jpg", "image/jpeg"}},
       json::array({{"", "support@example.com"}, {"山田 太郎", "yamada@example.co.jp"}}),
       json::array({{"Sato, Hanako", "sato@example.com"}})},
      {"日本語の件名",
       "a@example.com",
       "",
       "\"差出人, 太郎\" <me@example.com>",
       "日本語の本文です。\n二行目\n",
       {},
       json::array({{"", "a@example.com"}}),
       nullptr},
      {"mixed",
       "a@example.com",
       "",
       "",
       "あ" + std::string(200, 'a') + "\n",
       {},
       json::array({{"", "a@example.com"}}),
       nullptr},
      {"spaced" + std::string(200, ' ') + "subject",
       "a@example.com",
       "",
       "",
       "body\n",
       {},
       json::array({{"", "a@example.com"}}),
       nullptr},
      {"Plain ASCII subject",
       "a@example.com",
       "",
       "",
       "short body\n",
       {},
       json::array({{"", "a@example.com"}}),
       nullptr},
      {"件名",
       "a@example.com",
       "",
       "",
       std::string(100, 'q') + "\nno line end at the end",
       {},
       json::array({{"", "a@example.com"}}),
       nullptr},
      {"改行\r\nBcc: victim@example.com",
       "a@example.com\r\nBcc: b@example.com",
       "",
       "",
       "body\n",
       {{dir / "two.jpg", "x\r\nContent-Type: text/html.jpg", "image/jpeg"}},
       nullptr,
       nullptr},
  };
  for (const auto& c : cases) {
    for (bool eml : {true, false}) {
      SCOPED_TRACE(c.subject + (eml ? " (draft)" : " (smtp)"));
      // The draft run keeps the case's own sender, also an empty one, to show that From is then
      // left out. The SMTP run uses a fixed address.
      const std::string sender = eml ? c.sender : "sender@example.com";
      const std::string message =
          eml ? _eml_bytes(c.subject, c.to, c.cc, sender, c.body, c.pictures)
              : smtp_message_bytes(c.subject, c.to, c.cc, sender, c.body, c.pictures);
      const json got = read_back(dir, message);
      // Stops the whole test, since the lookups below need a parsed object.
      ASSERT_FALSE(got.is_null()) << message;
      if (!c.to_parsed.is_null()) {
        EXPECT_EQ(got["defects"], json::array()) << message;
      }
      for (const auto& key : got["keys"]) EXPECT_NE(key, "bcc");
      std::string subject = c.subject;
      // A run of CR and LF becomes a single blank in a header value, so the pair is replaced by
      // one character. Only the first break is handled; a case with more would need a loop.
      if (auto at = subject.find("\r\n"); at != std::string::npos) subject.replace(at, 2, " ");
      EXPECT_EQ(got["subject"], subject);
      if (!c.to_parsed.is_null()) {
        EXPECT_EQ(got["to"], c.to_parsed);
      }
      EXPECT_EQ(got["cc"], c.cc_parsed);
      if (sender.empty()) {
        EXPECT_TRUE(got["from"].is_null());
      } else if (sender[0] == '"') {
        EXPECT_EQ(got["from"], json::array({{"差出人, 太郎", "me@example.com"}}));
      } else {
        EXPECT_EQ(got["from"], json::array({{"", sender}}));
      }
      EXPECT_EQ(got["unsent"], eml ? json("1") : json(nullptr));
      // Decoded Base64 text keeps its CR LF; both are line breaks to a reader.
      EXPECT_EQ(lf_lines(got["body"].get<std::string>()), lf_lines(c.body)) << message;
      json expected = json::array();
      for (const auto& p : c.pictures) {
        // A picture that cannot be read is left out of the message, and the others keep their
        // order.
        if (p.path.filename() == "missing.png") continue;
        std::string name = p.name;
        // File names differ from the subject: each control character becomes its own underscore,
        // so "x\r\nC" is expected as "x__C".
        for (char& ch : name) {
          if (ch == '\r' || ch == '\n') ch = '_';
        }
        expected.push_back(
            {{"name", name},
             {"type", p.mime},
             {"disposition", "attachment"},
             {"hex", hex(p.path.filename() == "one.png" ? binary : "\xff\xd8\xff small")}});
      }
      EXPECT_EQ(got["attachments"], expected);
      // Holds because each case that lists pictures has at least one that can be read; with none
      // readable the message would be plain text.
      EXPECT_EQ(got["type"], c.pictures.empty() ? "text/plain" : "multipart/mixed");
    }
  }
}

}  // namespace
}  // namespace zelmo::feedback
