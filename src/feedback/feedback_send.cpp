#include "feedback/feedback_send.h"

#include "common/file_io.h"
#include "common/text.h"
#include "feedback/delivery_error.h"
#include "feedback/feedback.h"

namespace zelmo::feedback {
namespace {

// A member of the targets record as the page means it: yes for true, a
// number other than 0 or a non-empty text; a missing member takes `fallback`.
bool wanted(const json& targets, const char* name, bool fallback) {
  if (!targets.is_object() || !targets.contains(name)) return fallback;
  const json& v = targets[name];
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
  return false;
}

json refused(const char* message) { return {{"ok", false}, {"message", message}}; }

}  // namespace

json to_json(const Delivery& d) { return {{"ok", d.ok}, {"message", d.message}}; }

json send(const json& given) {
  const json payload = given.is_object() ? given : json::object();
  const json targets = payload.contains("targets") ? payload["targets"] : json::object();
  const Settings s = reload_config();
  const bool mail = wanted(targets, "mail", _as_bool(s.send_mail, true));
  const bool teams = wanted(targets, "teams", _as_bool(s.send_teams, true));
  if (!mail && !teams) return refused("送り先が選ばれていません");
  if (payload_text(payload, "title").empty()) return refused("標題を入れてください");
  if (payload_text(payload, "body").empty()) return refused("本文を入れてください");

  std::string subject;
  StoreResult stored;
  try {
    subject = build_subject(payload);
    const std::string body = build_body(payload);
    stored = _store(payload, subject, body);
    json result = {{"ok", false},
                   {"subject", subject},
                   {"folder", path_to_utf8(stored.folder)},
                   {"images", stored.images.size()},
                   {"notes", stored.notes}};
    std::vector<std::string> lines;
    bool all_ok = true;
    if (mail) {
      const Delivery d = send_mail(payload, subject, body, stored.images, stored.folder);
      result["mail"] = to_json(d);
      all_ok = all_ok && d.ok;
      lines.push_back(d.message);
    }
    if (teams) {
      const Delivery d = send_teams(payload, subject, stored.images.size());
      result["teams"] = to_json(d);
      all_ok = all_ok && d.ok;
      lines.push_back(d.message);
    }
    result["ok"] = all_ok;
    if (!stored.folder.empty()) lines.push_back("控え: " + path_to_utf8(stored.folder));
    for (const std::string& note : stored.notes) lines.push_back(note);
    std::string message;
    for (const std::string& line : lines) {
      if (line.empty()) continue;
      message += (message.empty() ? "" : "\n") + line;
    }
    result["message"] = message;
    if (!all_ok)
      log_line("[feedback] 送れなかった報告があります: " + replace_all(message, "\n", " / "));
    return result;
  } catch (const std::exception& e) {
    // Nothing of delivery may reach the bridge as a failure.
    return {{"ok", false}, {"subject", subject}, {"message", error_kind(e) + ": " + e.what()}};
  }
}

}  // namespace zelmo::feedback
