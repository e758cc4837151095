#include "app/methods/address.h"

#include <filesystem>
#include <optional>

#include "common/deadline.h"
#include "common/file_io.h"
#include "config/expand.h"
#include "config/settings.h"
#include "web/bind.h"

namespace zelmo {

json path_kind(const AppContext& ctx, const std::string& path, double wait_sec) {
  const std::string expanded = expand(ctx, path);
  json out{{"path", expanded}, {"kind", "unknown"}};
  if (expanded.empty()) {
    out["kind"] = "missing";
    return out;
  }
  // A folder on a network drive may not answer; the worker is left behind then.
  const std::filesystem::path p = path_from_utf8(expanded);
  const std::optional<std::string> kind = run_with_limit<std::string>(
      [p]() -> std::string {
        std::error_code ec;
        // Links are followed: a link to a folder is entered like the folder.
        const std::filesystem::file_status st = std::filesystem::status(p, ec);
        if (st.type() == std::filesystem::file_type::not_found) return "missing";
        if (ec) return "unknown";
        return std::filesystem::is_directory(st) ? "folder" : "file";
      },
      wait_sec);
  if (kind) out["kind"] = *kind;
  return out;
}

void register_address_methods(Bridge& bridge, const AppContext& ctx) {
  bridge.add("path_kind", bind_method([ctx](const std::string& path) {
               const double wait = static_cast<double>(read_ini(ctx).settings.timeout_sec);
               return path_kind(ctx, path, wait);
             }));
}

}  // namespace zelmo
