// The image for the preview pane as a data URL: only picture types, never a
// cloud-only file (its attributes are checked before anything is read), and
// nothing above the size limit of the settings. Called by the bridge method
// on its own thread; blocking file reads; no shared state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/app_context.h"
#include "files/file_facts.h"

namespace zelmo {

// The media type of each picture extension the preview shows (lower case).
inline const std::map<std::string, std::string, std::less<>> PREVIEW_MIME = {
    {".png", "image/png"},   {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"},
    {".jfif", "image/jpeg"}, {".gif", "image/gif"},    {".bmp", "image/bmp"},
    {".webp", "image/webp"}, {".ico", "image/x-icon"}, {".svg", "image/svg+xml"},
    {".avif", "image/avif"},
};

// The picture's media type by its extension in any case, or "" for a file the
// preview does not show.
std::string preview_mime(std::string_view path);

// The preview's answer: `url` and `size`, or `error` alone.
struct PreviewImage {
  std::string url;
  std::uint64_t size = 0;
  std::string error;
};

// "大きすぎるので表示しません（{x} MB ＞ ini の preview_max_mb = {limit}）".
std::string too_large_message(std::uint64_t size, std::int64_t limit_mb);

// Reads the picture at `path` (expanded here) for the preview.
PreviewImage read_image(const AppContext& ctx, const std::string& path,
                        const FileFactsSource& facts = file_facts);

}  // namespace zelmo
