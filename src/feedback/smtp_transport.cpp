/*
 * Hands one finished message to an SMTP server through libcurl and blocks until that is done or
 * has failed. The setting parsers give a security mode and a port, falling back to none and 25
 * instead of failing; smtp_url turns a server name into an address or throws. smtp_deliver sets
 * the options first and then runs the session, while read_message feeds the message to curl piece
 * by piece. The recipient list and the reader, which curl only points to, live in smtp_deliver
 * until the transfer ends.
 */
#include "feedback/smtp_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/text.h"
#include "feedback/curl_session.h"
#include "feedback/delivery_error.h"

namespace zelmo::feedback {
namespace {

struct Reader {
  std::string_view data;
  std::size_t at = 0;
};

// Copies what fits and moves the position on; 0 tells curl that the message is over. A 10-byte
// message and a 4-byte buffer give 4, 4, 2, then 0.
std::size_t read_message(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Reader*>(user);
  const std::size_t n = std::min(size * count, r->data.size() - r->at);
  std::memcpy(buffer, r->data.data() + r->at, n);
  r->at += n;
  return n;
}

bool is_host_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& item) {
    // On failure the old list is still whole and still owned here, so the destructor frees it.
    curl_slist* grown = curl_slist_append(list, item.c_str());
    if (grown == nullptr) throw DeliveryError("curl", "メモリが足りません");
    list = grown;
  }
};

}  // namespace

SmtpSecurity smtp_security_of(std::string_view setting) {
  const std::string s = to_lower(trim(setting));
  if (s == "ssl" || s == "smtps") return SmtpSecurity::smtps;
  if (s == "starttls" || s == "tls") return SmtpSecurity::starttls;
  return SmtpSecurity::none;
}

int smtp_port_of(std::string_view setting) {
  const std::string s = trim(setting);
  int port = 0;
  // The whole text has to be a number that fits an int: 587 is taken, 587x gives 25. from_chars
  // skips no blanks, hence the trim.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), port);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 25;
  return port;
}

std::string smtp_url(std::string_view server, int port, SmtpSecurity security) {
  std::string host = trim(server);
  // Brackets come off before the character check, which refuses them, and go back on for a host
  // with a colon: ::1 and [::1] give the same address.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // The name becomes part of an address that curl reads: "/" would name the
  // greeting's domain, "@" a login, "?" or "#" more still. Only a host goes.
  if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_character))
    throw DeliveryError("設定", "SMTP サーバの名前に使えない文字があります: " + host);
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  const char* scheme = security == SmtpSecurity::smtps ? "smtps://" : "smtp://";
  return scheme + host + ":" + std::to_string(port);
}

void smtp_deliver(const SmtpRequest& request) {
  CurlSession session;
  CURL* h = session.handle();
  const std::string url = smtp_url(request.server, request.port, request.security);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // The proxy setting is for Teams; mail goes straight to its server.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.limit_sec);
  curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, request.limit_sec);
  // A long upload may take minutes; only a transfer that stalls for the
  // limit ends it.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.limit_sec);
  // CURLUSESSL_ALL makes curl fail when the server offers no STARTTLS, instead of going on
  // unencrypted.
  if (request.security == SmtpSecurity::starttls)
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
  if (!request.user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
  }
  const std::string from = "<" + request.from + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  CurlList recipients;
  for (const std::string& r : request.recipients) recipients.add("<" + r + ">");
  // curl keeps the pointer and does not copy the list, so recipients must outlive perform.
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.list);
  Reader reader{request.message};
  curl_easy_setopt(h, CURLOPT_READFUNCTION, read_message);
  curl_easy_setopt(h, CURLOPT_READDATA, &reader);
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.message.size()));
  // The password goes along so that it can be masked in the error text.
  session.perform(request.password);
}

}  // namespace zelmo::feedback
