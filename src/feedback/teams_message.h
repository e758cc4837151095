// The Teams message of a report: its shape from the setting and the address,
// the facts and the text, and the JSON of each shape (MessageCard, Adaptive
// Card in a message, plain text). Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "feedback/feedback_compose.h"

namespace zelmo::feedback {

// The hosts Microsoft serves classic Incoming Webhooks under (tenant hosts
// end in them, as in contoso.webhook.office.com).
inline const std::vector<std::string> CLASSIC_WEBHOOK_HOSTS = {"webhook.office.com",
                                                               "outlook.office.com"};
inline constexpr const char* MESSAGE_CARD_CONTEXT = "https://schema.org/extensions";
inline constexpr const char* ADAPTIVE_CARD_SCHEMA =
    "http://adaptivecards.io/schemas/adaptive-card.json";

// "card", "adaptive" or "text" from the teams_format setting; the automatic
// choice looks at the host of `url`.
std::string _teams_shape(std::string_view setting, std::string_view url);

struct Fact {
  std::string name;
  std::string value;
};

// 種別, アプリ (with the version), 対象機能, then PC名, ユーザー名 and 日時
// from `env` when present there.
std::vector<Fact> teams_facts(const Fields& fields, const std::vector<EnvLine>& env);

// The user's text without trailing blanks, and the pictures note when
// `images` is not zero.
std::string teams_text(const json& payload, std::size_t images);

json _teams_payload(std::string_view shape, std::string_view subject,
                    const std::vector<Fact>& facts, std::string_view text);

// The JSON as sent: every non-ASCII character as a \u escape.
std::string teams_json_text(const json& payload);

}  // namespace zelmo::feedback
