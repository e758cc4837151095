/*
 * Sends one POST through libcurl and returns the status with the start of the answer. All options
 * are set on the session's handle first, then perform runs the exchange and keep_start collects
 * the body. A proxy named in the request wins over the system's choice.
 */
#include "feedback/http_post.h"

#include <curl/curl.h>

#include <algorithm>

#include "feedback/curl_session.h"
#include "feedback/delivery_error.h"
#include "feedback/system_proxy.h"

namespace zelmo::feedback {
namespace {

// Called by libcurl once per piece of the answer, possibly many times. It must return the full
// count: any other number makes libcurl abort the transfer.
std::size_t keep_start(char* data, std::size_t size, std::size_t count, void* user) {
  auto* kept = static_cast<std::string*>(user);
  const std::size_t n = size * count;
  if (kept->size() < ANSWER_KEEP) kept->append(data, std::min(n, ANSWER_KEEP - kept->size()));
  // The rest is read and dropped, so the server sees a complete exchange.
  return n;
}

// Frees the list on every way out, exceptions included. libcurl does not copy it, so it must live
// until perform has returned.
struct Headers {
  curl_slist* list = nullptr;
  ~Headers() { curl_slist_free_all(list); }
};

}  // namespace

HttpAnswer http_post(const HttpPost& request) {
  CurlSession session;
  CURL* h = session.handle();
  HttpAnswer answer;
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // The address comes from a settings file: it may only ever name a web
  // request, never a local file or another protocol.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // Not copied by libcurl, so the request must outlive perform. The explicit size lets the body
  // contain zero bytes.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  Headers headers;
  const std::string type = "Content-Type: " + request.content_type;
  headers.list = curl_slist_append(nullptr, type.c_str());
  if (headers.list == nullptr) throw DeliveryError("curl", "メモリが足りません");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.limit_sec);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, request.limit_sec);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
  // Filled only when the request names no proxy, so the system's exception list never applies to a
  // proxy set by hand.
  std::optional<ProxyChoice> configured;
  if (!request.proxy.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, request.proxy.c_str());
  } else if ((configured = system_proxy(request.url))) {
    curl_easy_setopt(h, CURLOPT_PROXY, configured->proxy.c_str());
    if (!configured->no_proxy.empty())
      curl_easy_setopt(h, CURLOPT_NOPROXY, configured->no_proxy.c_str());
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_start);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body_start);
  session.perform();
  // Known only after the exchange, so it must follow perform.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

}  // namespace zelmo::feedback
