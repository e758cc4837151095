// Delivery of a report: validation, the saved copy, mail (Outlook draft,
// draft file or SMTP) and the Teams message, and the summary the form shows.
// Called from bridge threads; `send` blocks until both targets have answered
// (up to 30 s per network exchange and 20 s for the shell) and never throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "feedback/feedback_config.h"
#include "feedback/feedback_store.h"

namespace zelmo::feedback {

// What one target answered.
struct Delivery {
  bool ok = false;
  std::string message;
};

json to_json(const Delivery& d);

// The whole send: validation first (nothing is written when it fails), the
// saved copy, then mail and Teams as wanted. Answers the send result record:
// ok, subject, folder, images, notes, mail, teams, message.
json send(const json& payload);

// Mail by the configured method, with the settings in memory; subject and
// body are composed when not given.
Delivery send_mail(const json& payload, const std::optional<std::string>& subject = std::nullopt,
                   const std::optional<std::string>& body = std::nullopt,
                   const std::vector<StoredImage>& attachments = {},
                   const std::filesystem::path& folder = {});

// The Teams message, with the settings in memory; `images` is the number of
// pictures that went with the mail.
Delivery send_teams(const json& payload, const std::optional<std::string>& subject = std::nullopt,
                    std::size_t images = 0);

// Settings of a transport that only tests change.
struct TransportOptions {
  std::string ca_file;  // certificates to trust instead of the system's
  long limit_sec = 30;
};

// Straight to the SMTP server of `s`; the sender is `sender`, else the login
// name, else the recipients. Answers the success message; throws on failure.
std::string _send_smtp(std::string_view subject, std::string_view to, std::string_view cc,
                       std::string_view body, const std::vector<StoredImage>& attachments,
                       const Settings& s, std::string_view sender,
                       const TransportOptions& options = {});

// Writes 問合せ.eml into `folder` (the saved-copies folder when empty) and
// opens it. Answers the success message; throws on failure.
std::string _send_eml(std::string_view subject, std::string_view to, std::string_view cc,
                      std::string_view sender, std::string_view body,
                      const std::vector<StoredImage>& attachments,
                      const std::filesystem::path& folder);

// The Teams failure for a final status outside 200–299: the status and the
// start of the answer (at most 400 bytes, ill-formed UTF-8 replaced).
std::string teams_status_message(long status, std::string_view body_start);

}  // namespace zelmo::feedback
