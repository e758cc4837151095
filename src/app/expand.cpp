#include "app/expand.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"

namespace zelmo {
namespace {

std::mutex cache_mutex;
std::map<std::string, std::string, std::less<>> known_cache;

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

std::string real_known_folder(void* data, std::string_view name) {
  return known_folder(*static_cast<const AppContext*>(data), name);
}

}  // namespace

std::string expand_variables(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '%') {
      size_t close = s.find('%', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view name = s.substr(i + 1, close - i - 1);
        if (auto v = env_value(name)) {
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
    bool inside = here == std_key || starts_with(here, std_key + sep);
    if (!inside) continue;
    std::string real = env.known(env.data, name);
    if (real.empty() || comparable(real, env.style) == std_key) return s;
    // The rest after the standard location, in the path's own spelling.
    std::string rest = normal_form(s, env.style).substr(normal_form(standard, env.style).size());
    return strip_trailing_separators(real) + strip_trailing_separators(rest);
  }
  return s;
}

std::string expand(const AppContext& ctx, std::string_view p) {
  ExpandEnv env{NATIVE_PATH_STYLE, profile_folder(), &real_known_folder,
                const_cast<AppContext*>(&ctx)};
  return expand_with(p, env);
}

std::string choose_known_folder(const KnownFolderProbe& probe, std::string_view standard,
                                PathStyle style) {
  if (!probe.registered.empty()) {
    std::error_code ec;
    bool is_dir = std::filesystem::is_directory(path_from_utf8(probe.registered), ec);
    if (is_dir && comparable(probe.registered, style) != comparable(standard, style))
      return probe.registered;
  }
  return probe.system;
}

std::string known_folder(const AppContext& ctx, std::string_view name) {
  {
    std::lock_guard lock(cache_mutex);
    if (auto it = known_cache.find(name); it != known_cache.end()) return it->second;
  }
  // Looked up outside the lock: a duplicate look-up by two threads is harmless.
  KnownFolderProbe probe = probe_known_folder(name);
  if (!probe.system_error.empty())
    ctx.log("known_folder(" + std::string(name) + ") 失敗: " + probe.system_error);
  std::string standard = join_path(profile_folder(), name, NATIVE_PATH_STYLE);
  std::string chosen = choose_known_folder(probe, standard, NATIVE_PATH_STYLE);
  auto dash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
  ctx.log("[known] " + std::string(name) + ": 問い合わせ=" + dash(probe.system) +
          " 登録=" + dash(probe.registered) + " → " + dash(chosen));
  std::lock_guard lock(cache_mutex);
  known_cache.emplace(std::string(name), chosen);
  return chosen;
}

void reset_known_folder_cache() {
  std::lock_guard lock(cache_mutex);
  known_cache.clear();
}

}  // namespace zelmo
