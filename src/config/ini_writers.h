// Line-level edits of the settings file. The file is never rewritten from a
// parsed image: each writer reads the text, changes or inserts single lines
// and writes it back in one atomic step, so comments, blank lines, order and
// wording of every other line survive a change.
// Blocking file I/O; any thread. Each edit holds the settings file's lock from
// reading to writing, so edits made at the same moment are all kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/app_context.h"
#include "common/file_io.h"

namespace zelmo {

// "ini に書けません: {error}", with the hint to close the editor that holds
// the file when the failure is an access-denied kind.
std::string ini_write_error(const FileError& error);

// Sets `key` in `section`: replaces the key's first line there, or adds the
// line at the end of the section (adding the section when missing). Keeps the
// file's line ending (CR LF when it has one, LF otherwise). Answers "" or the
// error text.
std::string write_ini_value(const AppContext& ctx, std::string_view section, std::string_view key,
                            std::string_view value);

// Adds "{name} = {path}" at the end of [favorites] (made when missing).
// Answers "" or a message for the user.
std::string add_favorite_to_ini(const AppContext& ctx, std::string_view name,
                                std::string_view path);

// Renames (with `new_name`) or removes (without) the favourite at position
// `idx` of the page's list, found again by `path` when a hand edit moved it.
// Answers "" or a message for the user.
std::string edit_favorite_in_ini(const AppContext& ctx, long long idx, std::string_view path,
                                 std::optional<std::string_view> new_name);

// A favourite's name as it can stand as a key: "=", ":" and "[" in their
// full-width forms, line breaks as blanks, trimmed; "フォルダ" when empty.
std::string safe_favorite_name(std::string_view name);

}  // namespace zelmo
