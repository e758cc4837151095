/*
 * Turns the form's payload and the program's identity into the subject and body of a report. Both
 * composers first go through _fields, which settles each value from the payload, then from the
 * identity or a default, so subject and body agree. The subject is then filled into a template and
 * pressed onto one line, while the body is gathered as a list of lines and joined at the end.
 * Members of an unexpected type count as empty instead of failing.
 */
#include "feedback/feedback_compose.h"

#include "common/east_asian_width.h"
#include "common/text.h"

namespace zelmo::feedback {

const std::array<std::string, 3> TEMPLATES = {
    "＜どの場面ですか＞\n\n\n＜こうなると思っていました＞\n\n\n＜実際はこうなっていました＞\n\n\n"
    "＜聞きたいこと＞\nこれを避けるには、どうしたらよいでしょうか。\n",
    "＜どの場面ですか＞\n\n\n＜追加してほしい機能＞\n\n\n＜あると、どう良くなりますか＞\n\n",
    "＜事象＞\n\n\n＜期待していた結果＞\n\n\n＜実際の結果＞\n\n\n＜再現の手順＞\n1. \n2. \n3. \n",
};

namespace {

const std::string IDEOGRAPHIC_SPACE = "\u3000";

// Every run of blanks, line breaks included, becomes one space.
std::string one_line(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char32_t c : to_utf32(s)) {
    if (is_blank_code_point(c)) {
      blank = true;
      continue;
    }
    // The space is written only when another character follows, so blanks at both ends vanish: "
    // a \r\n b " becomes "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string payload_text(const json& payload, const char* key) {
  if (!payload.is_object()) return {};
  auto it = payload.find(key);
  if (it == payload.end()) return {};
  // A string of blanks becomes empty here, so callers treat it like a missing member and use their
  // fallback.
  if (it->is_string()) return trim(it->get<std::string>());
  if (it->is_number() || it->is_boolean()) return it->dump();
  return {};
}

Fields _fields(const json& payload, const Identity& identity) {
  Fields f;
  f.kind = payload_text(payload, "kind");
  // Only an empty kind is replaced; one that is not in KINDS stays as sent.
  if (f.kind.empty()) f.kind = KINDS[0];
  std::string version = payload_text(payload, "version");
  if (version.empty()) version = trim(identity.version);
  std::string screen = payload_text(payload, "screen");
  if (screen.empty()) screen = trim(identity.screen);
  // "1.34.0" with screen "画面 zelmo" gives "1.34.0（画面 zelmo）"; without a version the screen label
  // stands alone, with no parentheses.
  if (!screen.empty()) version = version.empty() ? screen : version + "（" + screen + "）";
  f.version = version;
  f.app = payload_text(payload, "app");
  if (f.app.empty()) f.app = trim(identity.app);
  f.feature = payload_text(payload, "feature");
  f.title = payload_text(payload, "title");
  return f;
}

std::string compose_subject(const json& payload, const Identity& identity,
                            std::string_view subject_template) {
  Fields f = _fields(payload, identity);
  std::string s = trim(subject_template).empty() ? DEFAULT_SUBJECT : std::string(subject_template);
  // Carries its own leading space, so "{アプリ}{版}" leaves no gap when there is no version. "2.0"
  // gives " v2.0", and "v2.0" gives the same without a second v.
  std::string version_part;
  if (!f.version.empty())
    version_part = starts_with(f.version, "v") ? " " + f.version : " v" + f.version;
  // The kind goes in before the title, so a title typed as "{種別}" stays as it is. Changing the
  // order of these steps changes what such text turns into.
  s = replace_all(s, "{種別}", f.kind);
  s = replace_all(s, "{アプリ}", f.app);
  s = replace_all(s, "{版}", version_part);
  s = replace_all(s, "{標題}", f.title.empty() ? "（標題なし）" : f.title);
  s = replace_all(s, "{対象機能}", f.feature);
  return one_line(s);
}

std::string compose_body(const json& payload, const Identity& identity,
                         const std::vector<EnvLine>* env) {
  Fields f = _fields(payload, identity);
  std::vector<std::string> lines = {LABELS[0] + f.app, LABELS[1] + f.version, LABELS[2] + f.feature,
                                    LABELS[3] + f.kind, LABELS[4] + f.title};
  lines.push_back("");
  std::string text;
  // The contains test must come first: payload is const, and reading a missing key with [] is not
  // allowed there.
  if (payload.is_object() && payload.contains("body") && payload["body"].is_string()) {
    text = payload["body"].get<std::string>();
  }
  // Only the end is trimmed, so an indented first line keeps its indentation.
  lines.push_back(trim_right(text));
  lines.push_back("");
  // The list is the one the user attached: a picture later dropped for its
  // size still shows here, so the reader knows it was meant to come.
  const json* images = nullptr;
  if (payload.is_object() && payload.contains("images") && payload["images"].is_array()) {
    images = &payload["images"];
  }
  if (images != nullptr && !images->empty()) {
    lines.push_back("【添付画像　　】" + std::to_string(images->size()) + " 枚");
    std::size_t i = 0;
    for (const json& image : *images) {
      // An entry without a usable name, or one that is no object, still gets its number and the
      // name image.png, so the list matches the count above.
      std::string name = payload_text(image, "name");
      if (name.empty()) name = "image.png";
      lines.push_back("　 " + std::to_string(++i) + ". " + name);
    }
    lines.push_back("");
  }
  if (env != nullptr) {
    std::string rule;
    for (int i = 0; i < 30; ++i) rule += "─";
    lines.push_back(rule);
    lines.push_back("＜環境＞");
    for (const EnvLine& line : *env) lines.push_back("　" + _pad(line.name) + " : " + line.value);
  }
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  // Drops the blank lines left at the end when parts are missing, then closes with exactly one
  // line feed.
  return trim_right(joined) + "\n";
}

std::string _pad(std::string_view name, int width) {
  int columns = 0;
  for (char32_t c : to_utf32(name)) columns += is_wide_character(c) ? 2 : 1;
  std::string out(name);
  // Each added space is two columns wide, so the gap is halved and rounded up. "PC名" takes 4
  // columns: (12 - 4 + 1) / 2 = 4 spaces, ending at 12. An 11-column name gets 1 and ends at 13,
  // one column over.
  int spaces = (width - columns + 1) / 2;
  // Integer division rounds toward zero; a name wider than the column gets
  // no padding at all.
  if (width - columns + 1 < 0) spaces = 0;
  for (int i = 0; i < spaces; ++i) out += IDEOGRAPHIC_SPACE;
  return out;
}

}  // namespace zelmo::feedback
