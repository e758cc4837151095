// Composition of a report: its fields from the form's payload, the subject
// from the template, the body with header lines, picture list and the
// environment lines, aligned by display width. Pure functions of their
// arguments; safe from any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace zelmo::feedback {

inline const std::array<std::string, 3> KINDS = {"問合せ", "要望", "不具合"};

// The body each kind starts from, in the order of KINDS.
extern const std::array<std::string, 3> TEMPLATES;

// The header labels, in the order of the body's header lines.
inline const std::array<std::string, 5> LABELS = {"【対象アプリ名】", "【バージョン　】",
                                                  "【対象機能　　】", "【種別　　　　】",
                                                  "【標題　　　　】"};

inline constexpr const char* DEFAULT_SUBJECT = "[{種別}] {アプリ}{版} {標題}";

struct EnvLine {
  std::string name;
  std::string value;
};

// Who is reporting: the names the settings and the program give.
struct Identity {
  std::string app;
  std::string version;
  std::string screen;
};

struct Fields {
  std::string kind;
  std::string app;
  std::string version;  // with the screen label in full-width parentheses
  std::string feature;
  std::string title;
};

// A text member of the payload, trimmed; a number or yes/no as written; any
// other form as empty, so whatever the page sends composes.
std::string payload_text(const json& payload, const char* key);

Fields _fields(const json& payload, const Identity& identity);

// The subject by `subject_template` (the default when empty), on one line.
std::string compose_subject(const json& payload, const Identity& identity,
                            std::string_view subject_template);

// The body; `env` null leaves out the environment part.
std::string compose_body(const json& payload, const Identity& identity,
                         const std::vector<EnvLine>* env);

// `name` followed by ideographic spaces so that names of up to `width`
// columns line up (wide characters count two).
std::string _pad(std::string_view name, int width = 12);

}  // namespace zelmo::feedback
