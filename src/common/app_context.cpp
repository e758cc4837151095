/*
 * Resolves file names against the program and resource folders, which are fixed at construction,
 * and writes the log in the former.
 */
#include "common/app_context.h"

#include "common/file_io.h"
#include "common/log.h"

namespace zelmo {

namespace fs = std::filesystem;

// here_ is declared before bundle_, so it is already set when the default is built from it.
AppContext::AppContext(fs::path here, fs::path bundle)
    : here_(std::move(here)), bundle_(bundle.empty() ? here_ / "_internal" : std::move(bundle)) {}

AppContext AppContext::for_executable() { return AppContext(executable_folder()); }

fs::path AppContext::data_file(std::string_view name) const { return here_ / path_from_utf8(name); }

std::optional<fs::path> AppContext::shipped(std::string_view name) const {
  for (const fs::path& dir : {here_, bundle_}) {
    fs::path p = dir / path_from_utf8(name);
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

void AppContext::log(std::string_view message) const noexcept {
  write_log(here_ / "zelmo_app.log", message);
}

}  // namespace zelmo
