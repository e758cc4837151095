// The FAQ exchanged as files: the plain text copied from the FAQ tab, the
// import of a Markdown file (pictures taken along from its folder, existing
// questions skipped or overwritten in one transaction) and the export of the
// listed entries as one self-contained Markdown file (pictures embedded,
// written atomically). Over the store's free functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"

namespace zelmo::faq {

// {ok, text}.
json to_text(std::string_view q = "", std::string_view category = "");
// {ok, path, added, updated, skipped, message} or {ok: false, message[, path]}.
json import_md(const std::string& path, bool overwrite = false);
// {ok, path, count, message} or {ok: false, message}.
json export_md(const std::string& path, std::string_view q = "", std::string_view category = "");

}  // namespace zelmo::faq
