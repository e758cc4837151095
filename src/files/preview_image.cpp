/*
 * Turns a picture file into a data URL or into the reason it is not shown. read_image goes from
 * the cheapest check to the dearest: the extension, then attributes and size, and only then the
 * content. The first check that fails returns an answer with the error alone.
 */
#include "files/preview_image.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>

#include "common/base64.h"
#include "common/error_text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/settings.h"
#include "files/listing.h"

namespace zelmo {
namespace {

constexpr std::uint64_t MEGABYTE = 1048576;

PreviewImage refused(std::string error) {
  PreviewImage out;
  out.error = std::move(error);
  return out;
}

PreviewImage unreadable(const std::string& description) {
  return refused("読めません：" + description);
}

}  // namespace

std::string preview_mime(std::string_view path) {
  // Only the last extension counts, so "photo.jpg.zip" is looked up as ".zip"; folding matches the
  // map's lower-case keys.
  const std::string ext = ascii_lower(path_to_utf8(path_from_utf8(path).extension()));
  const auto it = PREVIEW_MIME.find(ext);
  return it == PREVIEW_MIME.end() ? std::string() : it->second;
}

std::string too_large_message(std::uint64_t size, std::int64_t limit_mb) {
  char mb[64];
  std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(size) / MEGABYTE);
  return std::string("大きすぎるので表示しません（") + mb +
         " MB ＞ ini の preview_max_mb = " + std::to_string(limit_mb) + "）";
}

PreviewImage read_image(const AppContext& ctx, const std::string& path,
                        const FileFactsSource& facts) {
  const std::string full = expand(ctx, path);
  const std::string mime = preview_mime(full);
  if (mime.empty()) return refused("画像ではありません");
  const std::filesystem::path file = path_from_utf8(full);
  try {
    const Settings settings = read_ini(ctx).settings;
    const FileFacts f = facts(file);
    if (f.attributes & CLOUD_MASK)
      return refused("クラウドのみのファイルです（開くとクラウドから取得します）");
    const std::uint64_t limit = static_cast<std::uint64_t>(settings.preview_max_mb) * MEGABYTE;
    // A file of exactly the limit passes: with 1 MB, 1048576 bytes are read and 1048577 are
    // refused, in a message that rounds to "1.0 MB".
    if (f.size > limit) return refused(too_large_message(f.size, settings.preview_max_mb));
    const std::optional<std::string> bytes = read_file(file);
    if (!bytes)
      return unreadable(
          system_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
    PreviewImage out;
    // Taken from the bytes read, not from the earlier facts, so size and URL agree even if the
    // file changed in between.
    out.size = bytes->size();
    out.url = data_url(mime, *bytes);
    return out;
  } catch (const std::system_error& e) {
    // Must come before the std::exception handler, which would also catch this type and lose the
    // code.
    return unreadable(system_error_text(e.code()));
  } catch (const std::exception& e) {
    return unreadable(e.what());
  }
}

}  // namespace zelmo
