#include "feedback/mime_message.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/base64.h"
#include "common/file_io.h"
#include "common/text.h"

namespace zelmo::feedback {
namespace {

constexpr std::size_t LINE_LIMIT = 78;
constexpr std::size_t WORD_LIMIT = 75;
constexpr std::size_t QP_LIMIT = 76;
const char* CRLF = "\r\n";
const char* HEX = "0123456789ABCDEF";

bool is_printable_ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool is_ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// A header value on one line: every run of CR and LF becomes one blank, so a
// value typed or pasted with a line break can never begin a field of its own.
std::string one_line(std::string_view text) {
  std::string out;
  bool in_break = false;
  for (char c : utf8_lenient(text)) {
    if (c == '\r' || c == '\n') {
      if (!in_break) out += ' ';
      in_break = true;
    } else {
      out += c;
      in_break = false;
    }
  }
  return out;
}

// "Name: value" cut into lines of at most 78 characters before blanks, each
// continuation starting with its blank. A blank right after another blank is
// no place to cut, so no line is blanks only. A stretch with no blank that is
// longer than a line stays whole.
std::string fold(std::string_view name, std::string_view value) {
  const std::string full =
      std::string(name) + ":" + (value.empty() ? "" : " ") + std::string(value);
  const std::size_t first_allowed = name.size() + 2;
  auto can_cut = [&](std::size_t i) {
    return i > first_allowed && full[i] == ' ' && full[i - 1] != ' ';
  };
  std::string out;
  std::size_t start = 0;
  while (full.size() - start > LINE_LIMIT) {
    std::size_t cut = 0;
    for (std::size_t i = start + LINE_LIMIT; i > start; --i) {
      if (can_cut(i)) {
        cut = i;
        break;
      }
    }
    if (cut == 0) {
      for (std::size_t i = start + LINE_LIMIT + 1; i < full.size(); ++i) {
        if (can_cut(i)) {
          cut = i;
          break;
        }
      }
    }
    if (cut == 0) break;
    out += full.substr(start, cut - start) + CRLF;
    start = cut;
  }
  out += full.substr(start) + CRLF;
  return out;
}

std::size_t b_word_size(std::size_t bytes) { return 12 + (bytes + 2) / 3 * 4; }

// UTF-8 text as B encoded words joined by blanks; the first word fits after
// "Name: " on the first line, the others on lines of their own.
std::string encoded_words(std::string_view text, std::size_t first_limit) {
  std::vector<std::string> words;
  std::size_t limit = first_limit < WORD_LIMIT ? first_limit : WORD_LIMIT;
  std::string chunk;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = decode_utf8_at(text, i).size;
    if (!chunk.empty() && b_word_size(chunk.size() + n) > limit) {
      words.push_back("=?UTF-8?B?" + base64_encode(chunk) + "?=");
      chunk.clear();
      limit = WORD_LIMIT;
    }
    chunk.append(text.substr(i, n));
    i += n;
  }
  if (!chunk.empty()) words.push_back("=?UTF-8?B?" + base64_encode(chunk) + "?=");
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

bool folds_within_limit(std::string_view folded) {
  for (std::size_t start = 0; start < folded.size();) {
    const std::size_t end = folded.find("\r\n", start);
    if (end - start > LINE_LIMIT) return false;
    start = end + 2;
  }
  return true;
}

std::string trim_blanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// The addresses of a list, split at commas outside quotes and angle brackets.
std::vector<std::string> split_addresses(std::string_view list) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  int angle = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quoted && c == '\\' && i + 1 < list.size()) {
      current += c;
      current += list[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') ++angle;
    if (!quoted && c == '>' && angle > 0) --angle;
    if (c == ',' && !quoted && angle == 0) {
      parts.push_back(trim_blanks(current));
      current.clear();
      continue;
    }
    current += c;
  }
  parts.push_back(trim_blanks(current));
  return parts;
}

// A display name without its quotes and quoting backslashes.
std::string unquote(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::string(s);
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '\\' && i + 2 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

std::string address_value(std::string_view name, std::string_view addresses) {
  // Every control character becomes a blank: none belongs in an address.
  std::string clean = one_line(addresses);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  std::string value;
  for (const auto& address : split_addresses(clean)) {
    if (address.empty()) continue;
    std::string written = address;
    const std::size_t angle = address.rfind('<');
    if (angle != std::string::npos && angle > 0) {
      const std::string display = trim_blanks(address.substr(0, angle));
      if (!is_ascii(display)) {
        // Sized to fit after "Name: ", where the first address starts.
        written = encoded_words(unquote(display), LINE_LIMIT - name.size() - 2) + " " +
                  address.substr(angle);
      }
    }
    value += (value.empty() ? "" : ", ") + written;
  }
  return value;
}

// One character of a parameter value in the extended form: attribute
// characters as they are, everything else as %XX per byte.
std::string percent_piece(std::string_view ch) {
  static const std::string_view KEEP = "!#$&+-.^_`|~";
  std::string out;
  for (unsigned char c : ch) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        KEEP.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

// A media type "main/sub" made only of token characters, or octet-stream.
std::string media_type(std::string_view mime) {
  static const std::string_view SPECIALS = "()<>@,;:\\\"/[]?= ";
  const std::string type = trim_blanks(mime);
  const std::size_t slash = type.find('/');
  // Type and subtype names are at most 127 characters each.
  if (slash == std::string::npos || slash == 0 || slash + 1 == type.size() || slash > 127 ||
      type.size() - slash - 1 > 127) {
    return "application/octet-stream";
  }
  for (std::size_t i = 0; i < type.size(); ++i) {
    const unsigned char c = type[i];
    if (i == slash) continue;
    if (c <= 0x20 || c >= 0x7F || SPECIALS.find(static_cast<char>(c)) != std::string_view::npos) {
      return "application/octet-stream";
    }
  }
  return type;
}

// Line ends of the body as CR LF, whatever the form wrote.
std::string crlf_lines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += CRLF;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += CRLF;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::size_t longest_line(std::string_view text) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end - start > longest) longest = end - start;
    start = end + 2;
  }
  return longest;
}

struct Part {
  std::string header;
  std::string content;
};

}  // namespace

std::string text_field(std::string_view name, std::string_view text) {
  const std::string value = one_line(text);
  if (is_printable_ascii(value) && value.find("=?") == std::string::npos) {
    std::string plain = fold(name, value);
    if (folds_within_limit(plain)) return plain;
  }
  return fold(name, encoded_words(value, LINE_LIMIT - name.size() - 2));
}

std::string address_field(std::string_view name, std::string_view addresses) {
  return fold(name, address_value(name, addresses));
}

std::vector<std::string> envelope_addresses(std::string_view addresses) {
  std::string clean = one_line(addresses);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  std::vector<std::string> out;
  for (const auto& address : split_addresses(clean)) {
    std::string bare = address;
    const std::size_t open = address.rfind('<');
    if (open != std::string::npos) {
      const std::size_t close = address.find('>', open);
      bare = address.substr(open + 1,
                            close == std::string::npos ? std::string::npos : close - open - 1);
    }
    bare = trim_blanks(bare);
    if (!bare.empty()) out.push_back(bare);
  }
  return out;
}

std::string quoted_printable(std::string_view text) {
  std::string out;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string line;
    for (std::size_t i = start; i < end; ++i) {
      const unsigned char c = text[i];
      std::string piece;
      const bool blank = c == ' ' || c == '\t';
      if ((c >= 33 && c <= 126 && c != '=') || (blank && i + 1 < end)) {
        piece = static_cast<char>(c);
      } else {
        piece = {'=', HEX[c >> 4], HEX[c & 15]};
      }
      // A soft break ("=") takes the last column; the final piece of a line
      // needs no room for one.
      const std::size_t room = i + 1 == end ? QP_LIMIT : QP_LIMIT - 1;
      if (line.size() + piece.size() > room) {
        out += line + "=\r\n";
        line.clear();
      }
      line += piece;
    }
    out += line;
    if (last) break;
    out += CRLF;
    start = end + 2;
  }
  return out;
}

std::string base64_lines(std::string_view bytes) {
  const std::string encoded = base64_encode(bytes);
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); i += QP_LIMIT) {
    out += encoded.substr(i, QP_LIMIT) + CRLF;
  }
  return out;
}

EncodedText encode_text_body(std::string_view body) {
  const std::string text = crlf_lines(utf8_lenient(body));
  // NUL is not allowed in 7bit or 8bit text either.
  const bool plain_fits = longest_line(text) <= LINE_LIMIT && text.find('\0') == std::string::npos;
  if (plain_fits) return {is_ascii(text) ? "7bit" : "8bit", text};
  std::string qp = quoted_printable(text);
  std::string b64 = base64_lines(text);
  if (b64.size() < qp.size()) return {"base64", b64};
  return {"quoted-printable", qp};
}

std::string disposition_field(std::string_view name) {
  std::string clean = utf8_lenient(name);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  const bool extended = !is_ascii(clean);
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < clean.size();) {
    const std::size_t n = decode_utf8_at(clean, i).size;
    const std::string_view ch = std::string_view(clean).substr(i, n);
    if (extended) {
      pieces.push_back(percent_piece(ch));
    } else if (ch == "\"" || ch == "\\") {
      pieces.push_back(std::string(1, '\\').append(ch));
    } else {
      pieces.push_back(std::string(ch));
    }
    i += n;
  }
  std::string joined;
  for (const auto& p : pieces) joined += p;
  const std::string head = "Content-Disposition: attachment;";
  const std::string single =
      extended ? " filename*=UTF-8''" + joined : " filename=\"" + joined + "\"";
  if (single.size() <= LINE_LIMIT) return head + CRLF + single + CRLF;
  // Too long for one line: continued parameters, each on its own line.
  std::vector<std::string> lines;
  std::string current;
  auto prefix = [&](std::size_t index) {
    const std::string n = std::to_string(index);
    if (!extended) return " filename*" + n + "=\"";
    return index == 0 ? " filename*0*=UTF-8''" : " filename*" + n + "*=";
  };
  const std::size_t closing = extended ? 1 : 2;  // ";" or "\";"
  std::size_t index = 0;
  current = prefix(0);
  for (const auto& p : pieces) {
    if (current.size() + p.size() + closing > LINE_LIMIT && current != prefix(index)) {
      lines.push_back(current);
      current = prefix(++index);
    }
    current += p;
  }
  lines.push_back(current);
  std::string out = head + CRLF;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i] + (extended ? "" : "\"") + (i + 1 < lines.size() ? ";" : "") + CRLF;
  }
  return out;
}

std::string internet_message(const MailHeader& header, std::string_view body,
                             const std::vector<StoredImage>& attachments) {
  std::string out = text_field("Subject", header.subject);
  // A list with no address in it (blank, or only commas) gives no field, as
  // an empty address field would not be valid.
  for (const auto& [name, list] : {std::pair<const char*, const std::string&>{"From", header.from},
                                   {"To", header.to},
                                   {"Cc", header.cc}}) {
    const std::string value = address_value(name, list);
    if (!value.empty()) out += fold(name, value);
  }
  if (header.unsent) out += "X-Unsent: 1\r\n";
  out += "MIME-Version: 1.0\r\n";

  const EncodedText text = encode_text_body(body);
  const std::string text_header = std::string("Content-Type: text/plain; charset=utf-8\r\n") +
                                  "Content-Transfer-Encoding: " + text.encoding + CRLF;
  std::vector<Part> parts;
  for (const auto& a : attachments) {
    std::optional<std::string> bytes;
    try {
      bytes = read_file(a.path);
    } catch (const std::exception&) {
      // A picture removed or locked since it was saved is simply not sent.
    }
    if (!bytes) continue;
    parts.push_back({"Content-Type: " + media_type(a.mime) + CRLF +
                         "Content-Transfer-Encoding: base64\r\n" + disposition_field(a.name),
                     base64_lines(*bytes)});
  }
  if (parts.empty()) {
    // The message ends with a line end like every other line; in
    // quoted-printable a soft break adds nothing to the text.
    std::string content = text.content;
    if (!content.empty() && (content.size() < 2 || content.substr(content.size() - 2) != CRLF)) {
      content += text.encoding == "quoted-printable" ? "=\r\n" : CRLF;
    }
    return out + text_header + CRLF + content;
  }

  // Only the text part may hold arbitrary lines; the others are Base64. A
  // boundary is taken that appears in none of them.
  std::string boundary;
  for (int n = 0;; ++n) {
    boundary = "=_zelmo_part_" + std::to_string(n);
    if (text.content.find(boundary) == std::string::npos) break;
  }
  out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n";
  out += CRLF;
  out += "--" + boundary + CRLF + text_header + CRLF + text.content;
  for (const auto& p : parts) {
    out += "\r\n--" + boundary + CRLF + p.header + CRLF + p.content;
  }
  out += "\r\n--" + boundary + "--\r\n";
  return out;
}

std::string _eml_bytes(std::string_view subject, std::string_view to, std::string_view cc,
                       std::string_view sender, std::string_view body,
                       const std::vector<StoredImage>& attachments) {
  MailHeader header{std::string(subject), std::string(sender), std::string(to), std::string(cc),
                    true};
  return internet_message(header, body, attachments);
}

std::string smtp_message_bytes(std::string_view subject, std::string_view to, std::string_view cc,
                               std::string_view sender, std::string_view body,
                               const std::vector<StoredImage>& attachments) {
  MailHeader header{std::string(subject), std::string(sender), std::string(to), std::string(cc),
                    false};
  return internet_message(header, body, attachments);
}

}  // namespace zelmo::feedback
