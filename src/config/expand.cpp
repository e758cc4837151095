/*
 * Turns a path as a user typed it into the one to use. expand supplies the native style, the
 * profile folder and the known-folder lookup; expand_with does the work in a fixed order: quotes,
 * "~", variables, then redirection. Redirection comes last because it compares whole locations, so
 * "~/Documents" has to be spelled out first. A step that finds nothing to replace leaves the text
 * as it was.
 */
#include "config/expand.h"

#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/known_folder.h"

namespace zelmo {
namespace {

const char* const KNOWN_NAMES[] = {"Desktop", "Documents", "Downloads"};

bool is_var_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The form in which known-folder locations are compared: normal form, and
// case folded where the system ignores case.
std::string comparable(std::string_view p, PathStyle style) {
  return compare_key(strip_trailing_separators(p), style);
}

std::string strip_quotes(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == '"') ++b;
  while (e > b && s[e - 1] == '"') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

std::string expand_variables(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '%') {
      size_t close = s.find('%', i + 1);
      // An empty name is no reference: in "a%%b" the closing "%" stands right at i + 1, so both
      // signs are copied.
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view name = s.substr(i + 1, close - i - 1);
        if (auto v = env_value(name)) {
          // Inserted text is not scanned again, so a "%" or "$" inside a value stays literal.
          out += *v;
          i = close + 1;
          continue;
        }
      }
    } else if (c == '$' && i + 1 < s.size()) {
      if (s[i + 1] == '{') {
        size_t close = s.find('}', i + 2);
        if (close != std::string_view::npos && close > i + 2) {
          if (auto v = env_value(s.substr(i + 2, close - i - 2))) {
            out += *v;
            i = close + 1;
            continue;
          }
        }
      } else if (is_var_char(s[i + 1])) {
        size_t end = i + 1;
        while (end < s.size() && is_var_char(s[end])) ++end;
        if (auto v = env_value(s.substr(i + 1, end - i - 1))) {
          out += *v;
          i = end;
          continue;
        }
      }
    }
    // A reference that failed gives up just its first character, so its closing "%" may open the
    // next one: with A set and NO unset, "%NO%A%" becomes "%NO" plus A's value.
    out.push_back(c);
    ++i;
  }
  return out;
}

std::string expand_with(std::string_view p, const ExpandEnv& env) {
  std::string s = strip_quotes(trim(p));
  if (!s.empty() && s[0] == '~' && !env.profile.empty() &&
      (s.size() == 1 || is_separator(s[1], env.style))) {
    s = env.profile + s.substr(1);
  }
  s = expand_variables(s);
  if (env.profile.empty() || s.empty()) return s;

  const std::string here = comparable(s, env.style);
  const std::string sep(1, preferred_separator(env.style));
  for (const char* name : KNOWN_NAMES) {
    std::string standard = join_path(env.profile, name, env.style);
    std::string std_key = comparable(standard, env.style);
    // The separator keeps DocumentsOld from counting as inside Documents.
    bool inside = here == std_key || starts_with(here, std_key + sep);
    if (!inside) continue;
    std::string real = env.known(name);
    if (real.empty() || comparable(real, env.style) == std_key) return s;
    // The rest after the standard location, in the path's own spelling.
    std::string rest = normal_form(s, env.style).substr(normal_form(standard, env.style).size());
    // rest is empty or begins with a separator, so real must lose its own trailing one to avoid a
    // double.
    return strip_trailing_separators(real) + strip_trailing_separators(rest);
  }
  return s;
}

std::string expand(const AppContext& ctx, std::string_view p) {
  ExpandEnv env{NATIVE_PATH_STYLE, profile_folder(),
                [&ctx](std::string_view name) { return known_folder(ctx, name); }};
  return expand_with(p, env);
}

}  // namespace zelmo
