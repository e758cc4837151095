// The report as an Internet message (MIME): the draft file's bytes and the
// bytes handed to the SMTP server. Header text is folded at 78 characters and
// written as UTF-8 encoded words; CR and LF in any header value are turned into
// blanks so that no value can start a header line of its own. Pure except for
// reading the attachment files; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "feedback/feedback_store.h"

namespace zelmo::feedback {

// The header fields the program sets; an empty one is left out.
struct MailHeader {
  std::string subject;
  std::string from;
  std::string to;
  std::string cc;
  bool unsent = false;  // X-Unsent: 1, so mail programs open the file for editing
};

// One unstructured header field ("Subject: ...\r\n"), folded; the text is kept
// as it is when it is printable ASCII that folds within the line limit, and
// otherwise written as B encoded words, each at most 75 characters and none
// splitting a character.
std::string text_field(std::string_view name, std::string_view text);

// One address-list field as written in the settings, folded between words;
// a display name that is not ASCII becomes encoded words, its address stays.
std::string address_field(std::string_view name, std::string_view addresses);

// The bare addresses of a list as written in the settings, for the SMTP
// envelope: split at commas outside quotes and angle brackets, each the part
// in angle brackets when there is one; empty entries are left out.
std::vector<std::string> envelope_addresses(std::string_view addresses);

// Text with CR LF line ends as quoted-printable, lines at most 76 characters.
std::string quoted_printable(std::string_view text);

// Bytes as Base64 in lines of 76 characters, each ended by CR LF.
std::string base64_lines(std::string_view bytes);

// The transfer encoding of the text part ("7bit", "8bit", "quoted-printable"
// or "base64") for a body with CR LF line ends, and the encoded body.
struct EncodedText {
  std::string encoding;
  std::string content;
};
EncodedText encode_text_body(std::string_view body);

// The Content-Disposition field of an attachment named `name`.
std::string disposition_field(std::string_view name);

// The whole message: the header fields, then one text/plain part, or
// multipart/mixed with the attachments that can still be read.
std::string internet_message(const MailHeader& header, std::string_view body,
                             const std::vector<StoredImage>& attachments);

// The draft file: X-Unsent, and From only when a sender is set.
std::string _eml_bytes(std::string_view subject, std::string_view to, std::string_view cc,
                       std::string_view sender, std::string_view body,
                       const std::vector<StoredImage>& attachments);

// What goes to the SMTP server: From always, no X-Unsent.
std::string smtp_message_bytes(std::string_view subject, std::string_view to, std::string_view cc,
                               std::string_view sender, std::string_view body,
                               const std::vector<StoredImage>& attachments);

}  // namespace zelmo::feedback
