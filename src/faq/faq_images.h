// The pictures FAQ answers refer to: file: URLs and paths made into paths,
// a picture read as a data URL for the FAQ screen, and the picture
// references of an answer (outside code blocks and code spans) rewritten so
// that an exported file stands alone or an imported one keeps its pictures.
// Pure apart from reading picture files; safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/paths.h"

namespace zelmo::faq {

// The largest picture read, in bytes (12 MiB).
inline constexpr std::uintmax_t IMAGE_MAX = 12582912;

// A path from a path or a file: URL: "~" and environment references
// expanded, normalised in `style`; a URL's path percent-decoded, with its
// host as a share. "" for an empty text.
std::string path_from_url_with(std::string_view text, PathStyle style, const std::string& home);
std::string path_from_url(std::string_view text);

// {ok, path, data: "data:{type};base64,…"} or {ok: false, message}.
json image_data(std::string_view source);

// Calls `replace` with the source of every Markdown picture and HTML img tag
// outside fenced code blocks and code spans; a non-empty answer that differs
// replaces the source alone.
std::string map_images(std::string_view text,
                       const std::function<std::string(const std::string&)>& replace);

// Remote (data:, http:, https:, mailto:) and absolute sources.
bool is_remote(std::string_view source);
bool is_abs(std::string_view source);
// The file a source names against `base`; "" for a remote one.
std::string local_file(std::string_view source, const std::string& base);

// Every local picture that can be read, as its data URL, for export.
std::string embed_images(std::string_view answer, const std::string& folder);
// Relative pictures the store cannot see under `image_folder`, taken from
// the Markdown file's folder as data URLs, for import.
std::string adopt_images(std::string_view answer, const std::string& md_folder,
                         const std::string& image_folder);

}  // namespace zelmo::faq
