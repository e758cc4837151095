/*
 * Builds the Teams message in steps that hand plain values to each other: the shape name is chosen
 * first, the facts and text are prepared without regard to it, and the payload builder then fits
 * them to that shape. Serialization comes last. Escaping and line-break rules differ per shape, so
 * they are applied in the payload builder and not in the text itself.
 */
#include "feedback/teams_message.h"

#include "common/text.h"
#include "feedback/feedback_config.h"

namespace zelmo::feedback {
namespace {

// Works byte by byte, which leaves UTF-8 intact because the bytes of multi-byte characters never
// equal these ASCII signs.
std::string html_escaped(std::string_view line) {
  std::string out;
  for (char c : line) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#x27;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Gives one line more than there are newlines, so blank lines and a trailing newline survive:
// "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', at);
    lines.emplace_back(
        text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return lines;
}

}  // namespace

// A recognized setting wins over the address. Anything else, including a blank or misspelled
// setting, falls through to the host check, and an unknown host ends as "adaptive".
std::string _teams_shape(std::string_view setting, std::string_view url) {
  const std::string s = to_lower(trim(setting));
  if (s == "カード" || s == "card" || s == "messagecard" || s == "コネクタ") return "card";
  if (s == "アダプティブ" || s == "adaptive" || s == "workflows" || s == "ワークフロー")
    return "adaptive";
  if (s == "文字だけ" || s == "text" || s == "テキスト") return "text";
  const std::string host = ascii_lower(_host_of(url));
  for (const std::string& classic : CLASSIC_WEBHOOK_HOSTS) {
    // Matching part of the host lets tenant hosts such as contoso.webhook.office.com count. The
    // list is in lower case, so the host has to be lowered first.
    if (host.find(classic) != std::string::npos) return "card";
  }
  return "adaptive";
}

std::vector<Fact> teams_facts(const Fields& fields, const std::vector<EnvLine>& env) {
  std::string app = fields.app;
  if (!fields.version.empty())
    app += starts_with(fields.version, "v") ? " " + fields.version : " v" + fields.version;
  std::vector<Fact> facts = {{"種別", fields.kind},
                             {"アプリ", app},
                             {"対象機能", fields.feature.empty() ? "（未記入）" : fields.feature}};
  // The outer loop sets the order of the facts whatever the order of `env`; the break takes the
  // first line of a name, so a duplicate adds no second fact.
  for (const char* name : {"PC名", "ユーザー名", "日時"}) {
    for (const EnvLine& e : env) {
      if (e.name == name) {
        facts.push_back({e.name, e.value});
        break;
      }
    }
  }
  return facts;
}

std::string teams_text(const json& payload, std::size_t images) {
  std::string text;
  // The key is checked before it is read because operator[] on a const json must not be given a
  // missing key. A body that is absent or not a string leaves the text empty.
  if (payload.is_object() && payload.contains("body") && payload["body"].is_string())
    text = trim_right(payload["body"].get<std::string>());
  if (images > 0) text += "\n\n（画像 " + std::to_string(images) + " 枚はメールに添付しています）";
  return text;
}

json _teams_payload(std::string_view shape, std::string_view subject,
                    const std::vector<Fact>& facts, std::string_view text) {
  // The program's json keeps members in insertion order, the order the
  // services document.
  if (shape == "text") {
    json out = json::object();
    out["text"] = std::string(subject) + "\n\n" + std::string(text);
    return out;
  }
  if (shape == "card") {
    // Starting from json::array() makes an empty fact list serialize as [] and not as null.
    json card_facts = json::array();
    for (const Fact& f : facts) card_facts.push_back({{"name", f.name}, {"value", f.value}});
    std::string html;
    bool first = true;
    for (const std::string& line : split_lines(text)) {
      // Each line is escaped before the "<br>" is joined on; escaping the finished string would
      // turn the breaks into visible text.
      html += (first ? "" : "<br>") + html_escaped(line);
      first = false;
    }
    return {{"@type", "MessageCard"},
            {"@context", MESSAGE_CARD_CONTEXT},
            {"themeColor", "1A3A63"},
            {"summary", subject},
            {"title", subject},
            {"sections", json::array({{{"facts", card_facts}, {"text", html}}})}};
  }
  // Any shape other than "text" and "card" ends here. Facts use "title" as their key, where the
  // card shape uses "name", and each newline of the text is doubled in the last block.
  json set_facts = json::array();
  for (const Fact& f : facts) set_facts.push_back({{"title", f.name}, {"value", f.value}});
  json content = {
      {"$schema", ADAPTIVE_CARD_SCHEMA},
      {"type", "AdaptiveCard"},
      {"version", "1.4"},
      {"body",
       json::array(
           {{{"type", "TextBlock"},
             {"size", "Medium"},
             {"weight", "Bolder"},
             {"text", subject},
             {"wrap", true}},
            {{"type", "FactSet"}, {"facts", set_facts}},
            {{"type", "TextBlock"}, {"wrap", true}, {"text", replace_all(text, "\n", "\n\n")}}})}};
  return {{"type", "message"},
          {"attachments", json::array({{{"contentType", "application/vnd.microsoft.card.adaptive"},
                                        {"contentUrl", nullptr},
                                        {"content", content}}})}};
}

std::string teams_json_text(const json& payload) {
  // -1 gives compact output, true escapes non-ASCII characters, and the replace handler puts
  // U+FFFD for invalid UTF-8, where the default handler would throw.
  return payload.dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace zelmo::feedback
