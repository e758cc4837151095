/*
 * Wraps one libcurl easy handle and turns its failures into DeliveryError. A caller sets its
 * options through handle(), then perform runs the transfer and, on failure, joins curl_kind and
 * curl_failure_text into the exception. The buffer error_ is shared with curl, which fills it
 * during the transfer.
 */
#include "feedback/curl_session.h"

#include <curl/curl.h>

#include <mutex>

#include "common/text.h"
#include "feedback/delivery_error.h"

namespace zelmo::feedback {

std::string curl_kind(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "名前解決";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return "プロキシ";
    case CURLE_COULDNT_CONNECT:
      return "接続";
    case CURLE_OPERATION_TIMEDOUT:
      return "時間切れ";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return "TLS";
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return "認証";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
      return "通信";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "アドレス";
    // Codes not listed, such as CURLE_WRITE_ERROR, end up here.
    default:
      return "curl";
  }
}

std::string curl_failure_text(int code, std::string_view error_buffer, std::string_view secret) {
  std::string text = trim(error_buffer);
  if (text.empty()) text = curl_easy_strerror(static_cast<CURLcode>(code));
  // curl's text is ASCII in practice; a server's words inside it need not be.
  text = utf8_lenient(text);
  // Masking comes last, so it covers both curl's detailed message and the fallback text.
  if (!secret.empty()) text = replace_all(text, secret, "****");
  return text;
}

CurlSession::CurlSession() {
  static std::once_flag once;
  static CURLcode global = CURLE_OK;
  // Threads arriving together wait here until the set-up is done. The result stays in `global`, so
  // after a failed set-up every later constructor throws as well.
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_ALL); });
  if (global != CURLE_OK) throw DeliveryError("curl", curl_easy_strerror(global));
  handle_ = curl_easy_init();
  if (handle_ == nullptr) throw DeliveryError("curl", "curl を使えません");
  // curl keeps this pointer, so the buffer must stay in place as long as the handle; deleting the
  // copy operations helps to keep it so.
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_);
  // Time limits by signal would reach other threads of the program.
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
}

CurlSession::~CurlSession() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

void CurlSession::perform(std::string_view secret) {
  // Drops the message of an earlier transfer, which could otherwise be reported for a new failure
  // that leaves no detail.
  error_[0] = '\0';
  const CURLcode code = curl_easy_perform(handle_);
  if (code == CURLE_OK) return;
  throw DeliveryError(curl_kind(code), curl_failure_text(code, error_, secret));
}

}  // namespace zelmo::feedback
