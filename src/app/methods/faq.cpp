/*
 * Answers the page's FAQ calls with JSON records: a failure found here has ok false and a message,
 * a closed file dialog has canceled instead. Import and export follow one order: a path given by
 * the page wins, otherwise a dialog asks for one, and only then does the exchange run. Answers of
 * the store and the exchange are passed on unchanged. The bound lambdas hold copies of the context
 * and the dialog host, so later calls do not depend on the arguments of attach_faq_methods.
 */
#include "app/methods/faq.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/file_io.h"
#include "common/text.h"
#include "faq/faq_exchange.h"
#include "faq/faq_images.h"
#include "faq/faq_store.h"
#include "faq/faq_text.h"
#include "files/shell_open.h"
#include "web/bind.h"

namespace zelmo {
namespace {

constexpr const char* UI_FILE = "faq_ui.html";

json failure(std::string message) { return json{{"ok", false}, {"message", std::move(message)}}; }

// Carries no message, which lets the page tell a closed dialog from an error.
json canceled() { return json{{"ok", false}, {"canceled", true}}; }

// The path the page passed, or "" for none.
std::string given_path(const json& path) {
  // JSON of another type, null included, counts as no path, and so does a string of blanks.
  return path.is_string() ? trim(path.get<std::string>()) : std::string();
}

// At most `count` characters (code points) of a UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  // Each round steps over one lead byte and then its continuation bytes (10xxxxxx), so no
  // character is cut in half. "aあb" with a count of 2 gives 4 bytes: 1 for "a" and 3 for "あ".
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace

json faq_ui_html(const AppContext& ctx) {
  const std::optional<std::filesystem::path> file = ctx.shipped(UI_FILE);
  if (!file)
    return failure(std::string(UI_FILE) +
                   " が見つかりません。このアプリと同じフォルダに置いてください。");
  try {
    // No value means the file has gone since the lookup above; a read that throws is answered by
    // the catch below.
    const std::optional<std::string> bytes = read_file(*file);
    if (!bytes) return failure(std::string("読めません: ") + UI_FILE + " がありません");
    return json{{"ok", true}, {"path", path_to_utf8(*file)}, {"html", decode_bytes(*bytes)}};
  } catch (const std::exception& e) {
    return failure(std::string("読めません: ") + e.what());
  }
}

json faq_open(const std::string& url) {
  const std::string link = trim(url);
  if (link.empty()) return failure("リンクが空です");
  try {
    // The scheme in any case: "HTTPS://" is a web address too.
    const std::string head = ascii_lower(std::string_view(link).substr(0, 8));
    if (starts_with(head, "http://") || starts_with(head, "https://") ||
        starts_with(head, "file://")) {
      const std::string error = open_web_address(link);
      if (!error.empty()) return failure("開けません: " + error);
      return json{{"ok", true}};
    }
    const std::string path = faq::path_from_url(link);
    // With an error code, exists() answers false where it would otherwise throw, so a path that
    // cannot be looked up gets the same message as a missing one.
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path_from_utf8(path), ec))
      return failure("開けるリンクではありません: " + first_chars(link, 80));
    const std::string error = shell_open(path);
    if (!error.empty()) return failure("開けません: " + error);
    return json{{"ok", true}};
  } catch (const std::exception& e) {
    return failure(std::string("開けません: ") + e.what());
  }
}

json faq_import(const DialogHost& dialogs, const json& path, bool overwrite) {
  std::string file = given_path(path);
  if (file.empty()) {
    // An empty host function and a host that returns null both mean that no dialog can be shown.
    UiThread* ui = dialogs ? dialogs() : nullptr;
    if (!ui) return failure("ファイルを選ぶ窓を出せませんでした");
    const std::optional<std::vector<std::string>> chosen = ui->open_dialog(
        false, {{"FAQ", {"*.md", "*.markdown", "*.txt"}}, {"すべてのファイル", {"*.*"}}});
    // No value, an empty list and an empty first path are all taken as a closed dialog, so nothing
    // is imported.
    if (!chosen || chosen->empty() || chosen->front().empty()) return canceled();
    file = chosen->front();
  }
  return faq::import_md(file, overwrite);
}

json faq_export(const AppContext& ctx, const DialogHost& dialogs, const std::string& q,
                const std::string& category, const json& path) {
  std::string file = given_path(path);
  if (file.empty()) {
    UiThread* ui = dialogs ? dialogs() : nullptr;
    if (!ui) return failure("保存先を選ぶ窓を出せませんでした");
    // Local time down to the second, as in FAQ_20261102_123559.md.
    const std::string name = "FAQ_" + local_time_text("%Y%m%d_%H%M%S") + ".md";
    const std::optional<std::vector<std::string>> chosen =
        ui->save_dialog(path_to_utf8(ctx.here()), name, {{"FAQ", {"*.md"}}});
    if (!chosen || chosen->empty() || chosen->front().empty()) return canceled();
    file = chosen->front();
  }
  return faq::export_md(file, q, category);
}

void attach_faq_methods(Bridge& bridge, const AppContext& ctx, DialogHost dialogs) {
  // Asks has() for each name separately, so on a partly filled bridge only the gaps are filled.
  const auto add = [&bridge](const char* name, Bridge::Method method) {
    if (!bridge.has(name)) bridge.add(name, std::move(method));
  };
  add("faq_ui", bind_method([ctx] { return faq_ui_html(ctx); }));
  add("faq_open", bind_method([](const std::string& url) { return faq_open(url); }));
  add("faq_image", bind_method([](const std::string& path) { return faq::image_data(path); }));
  add("faq_list", bind_method([](const std::string& q, const std::string& category) {
        return faq::list_items(q, category);
      }));
  add("faq_save", bind_method([](const json& item) { return faq::save(item); }));
  add("faq_delete", bind_method([](const json& ids) { return faq::delete_items(ids); }));
  add("faq_move",
      bind_method([](const json& fid, const json& delta) { return faq::move(fid, delta); }));
  add("faq_text", bind_method([](const std::string& q, const std::string& category) {
        return faq::to_text(q, category);
      }));
  add("faq_import", bind_method([dialogs](const json& path, bool overwrite) {
        return faq_import(dialogs, path, overwrite);
      }));
  add("faq_export", bind_method([ctx, dialogs](const std::string& q, const std::string& category,
                                               const json& path) {
        return faq_export(ctx, dialogs, q, category, path);
      }));
}

}  // namespace zelmo
