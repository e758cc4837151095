// One mail handed to an SMTP server through libcurl: plain, SMTPS or
// STARTTLS, an optional login, the envelope, the message bytes, and a time
// limit on the connection and on every exchange. Blocks the calling thread
// for the whole exchange; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmo::feedback {

enum class SmtpSecurity { none, smtps, starttls };

// "ssl"/"smtps" → smtps, "starttls"/"tls" → starttls, anything else → none;
// trimmed and compared without case.
SmtpSecurity smtp_security_of(std::string_view setting);

// The port setting as a whole number; empty or not a number gives 25.
int smtp_port_of(std::string_view setting);

// The server's address for curl ("smtp://host:port" or "smtps://…"), the
// host in brackets when it is an IPv6 address. Throws DeliveryError for a
// server name that would read as more than a host (a path, a login, a query).
std::string smtp_url(std::string_view server, int port, SmtpSecurity security);

struct SmtpRequest {
  std::string server;
  int port = 25;
  SmtpSecurity security = SmtpSecurity::none;
  std::string user;      // no login when empty
  std::string password;  // goes to the login only
  std::string from;      // envelope sender, a bare address
  std::vector<std::string> recipients;
  std::string message;  // the whole Internet message, CR LF line ends
  // Certificates to trust instead of the system's; for tests only.
  std::string ca_file;
  long limit_sec = 30;
};

// Sends the message; throws DeliveryError with the kind and curl's text
// (the password masked) when any step fails. QUIT's own failure is ignored.
void smtp_deliver(const SmtpRequest& request);

}  // namespace zelmo::feedback
