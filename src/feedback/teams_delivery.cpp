// The Teams message: shape, payload, the POST and what its answer means.
#include "common/text.h"
#include "feedback/delivery_error.h"
#include "feedback/feedback.h"
#include "feedback/feedback_send.h"
#include "feedback/http_post.h"
#include "feedback/teams_message.h"

namespace zelmo::feedback {

std::string teams_status_message(long status, std::string_view body_start) {
  // The cut may split a character; lenient decoding turns its remains into
  // U+FFFD, so the message is always valid text.
  const std::string_view start = body_start.substr(0, ANSWER_KEEP);
  return "Teams へ送れません（HTTP " + std::to_string(status) + "）" + utf8_lenient(start);
}

Delivery send_teams(const json& payload, const std::optional<std::string>& subject,
                    std::size_t images) {
  const Settings s = settings();
  const std::string url = trim(s.teams_url);
  if (url.empty()) return {false, "Teams の URL が設定されていません（feedback.ini の teams_url）"};
  const std::string subj = subject ? *subject : build_subject(payload);
  const std::string shape = _teams_shape(s.teams_format, url);
  const json message = _teams_payload(shape, subj, teams_facts(report_fields(payload), env_lines()),
                                      teams_text(payload, images));
  HttpPost request;
  request.url = url;
  request.body = teams_json_text(message);
  request.content_type = "application/json";
  request.user_agent = std::string("ZelmoFeedback/") + MODULE_VERSION;
  request.proxy = trim(s.proxy);
  try {
    const HttpAnswer answer = http_post(request);
    if (answer.status >= 200 && answer.status <= 299)
      return {true, "Teams へ投稿しました（" + shape + "）"};
    return {false, teams_status_message(answer.status, answer.body_start)};
  } catch (const std::exception& e) {
    return {false, "Teams へ送れません: " + error_kind(e) + ": " + e.what()};
  }
}

}  // namespace zelmo::feedback
