// Mail: the method from the settings, Outlook with the draft file behind it,
// the draft file, and the direct send.
#include <filesystem>

#include "common/file_io.h"
#include "common/text.h"
#include "feedback/delivery_error.h"
#include "feedback/desktop_mail.h"
#include "feedback/feedback.h"
#include "feedback/feedback_send.h"
#include "feedback/mime_message.h"
#include "feedback/smtp_transport.h"

namespace zelmo::feedback {
namespace {

// The separator goes in only once something has been written, so a single item stays bare and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

}  // namespace

// A failure leaves as an exception, which send_mail turns into a failed Delivery. The success text
// is reached only once smtp_deliver has returned, and it names To and Cc recipients alike.
std::string _send_smtp(std::string_view subject, std::string_view to, std::string_view cc,
                       std::string_view body, const std::vector<StoredImage>& attachments,
                       const Settings& s, std::string_view sender,
                       const TransportOptions& options) {
  const std::string server = trim(s.smtp_server);
  if (server.empty())
    throw DeliveryError("設定", "SMTP サーバが設定されていません（feedback.ini の smtp_server）");
  // The sender is the first of these that is not blank: the configured one, the SMTP user, the To
  // list. As send_mail has already refused a blank To, the From text is not blank either.
  std::string from = trim(sender);
  if (from.empty()) from = trim(s.smtp_user);
  if (from.empty()) from = trim(to);

  SmtpRequest request;
  request.server = server;
  request.port = smtp_port_of(s.smtp_port);
  request.security = smtp_security_of(s.smtp_security);
  request.user = trim(s.smtp_user);
  if (!request.user.empty()) request.password = s.smtp_password;
  const std::vector<std::string> senders = envelope_addresses(from);
  if (!senders.empty()) request.from = senders.front();
  request.recipients = envelope_addresses(to);
  // SMTP delivers by the envelope and not by the header fields, so Cc addresses must be listed
  // here too. One that stands in both lists is added twice.
  for (const std::string& c : envelope_addresses(cc)) request.recipients.push_back(c);
  request.message = smtp_message_bytes(subject, to, cc, from, body, attachments);
  request.ca_file = options.ca_file;
  request.limit_sec = options.limit_sec;
  smtp_deliver(request);
  return "メールを送信しました（" + joined(request.recipients) + "）";
}

// Writing and opening are caught apart because they leave different states: after the first
// failure there is no new draft to point to, after the second the file exists and the message
// carries its path, so the user can open it by hand.
std::string _send_eml(std::string_view subject, std::string_view to, std::string_view cc,
                      std::string_view sender, std::string_view body,
                      const std::vector<StoredImage>& attachments,
                      const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? _save_dir() : folder;
  // The name is fixed, so successive drafts in the same folder share one path.
  const std::filesystem::path draft = dir / path_from_utf8("問合せ.eml");
  try {
    std::filesystem::create_directories(dir);
    write_file_atomic(draft, _eml_bytes(subject, to, cc, sender, body, attachments));
  } catch (const std::exception& e) {
    throw DeliveryError("下書き", std::string("下書きファイルを作れません: ") + e.what());
  }
  const std::string draft_text = path_to_utf8(draft);
  std::string route;
  try {
    route = open_draft(draft);
  } catch (const std::exception& e) {
    throw DeliveryError("下書き", std::string("下書きを開けません（") + e.what() +
                                      "）\n作った下書き: " + draft_text);
  }
  const std::string program = draft_program(".eml");
  return "メールの下書きを開きました" + (program.empty() ? "" : "（" + program + "）") +
         (route.empty() ? "" : "／" + route) +
         "。内容を確かめて送信してください。／窓が出てこないときは、この下書きを直接開いてくだ"
         "さい: " +
         draft_text;
}

// What the sending steps throw comes back as a false Delivery with its kind and text. The
// preparation above the outer try is not covered by it.
Delivery send_mail(const json& payload, const std::optional<std::string>& subject,
                   const std::optional<std::string>& body,
                   const std::vector<StoredImage>& attachments,
                   const std::filesystem::path& folder) {
  const Settings s = settings();
  const std::string to = trim(s.mail_to);
  if (to.empty()) return {false, "宛先が設定されていません（feedback.ini の mail_to）"};
  const std::string cc = trim(s.mail_cc);
  const std::string from = trim(s.mail_from);
  // Only an absent subject or body is built from the payload; one that is present but empty is
  // used as it is.
  const std::string subj = subject ? *subject : build_subject(payload);
  const std::string text = body ? *body : build_body(payload);
  const std::string method = _mail_method(s.mail_method);
  try {
    if (method == "smtp") return {true, _send_smtp(subj, to, cc, text, attachments, s, from)};
    if (method == "draft") {
      try {
        return {true, _send_outlook(subj, to, cc, text, attachments)};
      } catch (const std::exception& e) {
        // The user is not told: the draft file below does the same job.
        log_line("[feedback] Outlook の下書きを開けないので下書きファイルにします: " +
                 error_kind(e) + ": " + e.what());
      }
    }
    // Reached for a method other than "smtp" and "draft", and for "draft" when the Outlook attempt
    // threw. Unlike that attempt, the file also receives the configured sender.
    return {true, _send_eml(subj, to, cc, from, text, attachments, folder)};
  } catch (const std::exception& e) {
    return {false, "メールを送れません: " + error_kind(e) + ": " + e.what()};
  }
}

}  // namespace zelmo::feedback
