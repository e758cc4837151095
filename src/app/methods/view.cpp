/*
 * Answers the page's requests around the file list: shortcut targets, preview images, two display
 * settings and the export of the list to a workbook. Page values arrive as loose JSON and are
 * checked or converted here before anything is written. Unusable arguments throw BadArguments,
 * while failures of the work itself come back as text or as a record the page can show. The export
 * is the longest path: rows are converted, a place is chosen on the UI thread, the workbook is
 * written and then opened.
 */
#include "app/methods/view.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "app/methods/help.h"
#include "common/clock.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/ini_writers.h"
#include "config/known_folder.h"
#include "files/lnk_target.h"
#include "files/preview_image.h"
#include "files/shell_open.h"
#include "web/bind.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

constexpr long long DEFAULT_PREVIEW_WIDTH = 360;
constexpr long long MIN_PREVIEW_WIDTH = 160;
constexpr long long MAX_PREVIEW_WIDTH = 1600;

json failed(std::string msg) { return json{{"ok", false}, {"msg", std::move(msg)}}; }

// A missing field and one of another type both read as empty text, so one odd field does not stop
// an export.
std::string text_field(const json& row, const char* key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A count or size the page could not know arrives as null; only numbers are
// written (a truth value is no number here, whatever JSON libraries think).
std::optional<double> number_field(const json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The Desktop of the user's profile, where it really is.
std::string desktop_folder(const AppContext& ctx) {
  std::string desktop = known_folder(ctx, "Desktop");
  if (desktop.empty()) {
    // Falls back to a Desktop folder under the profile when the known folder gives nothing; with
    // no profile either, the result is empty.
    const std::string home = profile_folder();
    if (!home.empty()) desktop = path_to_utf8(path_from_utf8(home) / "Desktop");
  }
  return desktop;
}

std::string with_workbook_extension(std::string path) {
  // The length test must come first, because size() - 5 would wrap around for a shorter path.
  // "a.XLSX" is kept as it is, while "a.xls" becomes "a.xls.xlsx".
  if (path.size() < 5 || ascii_lower(path.substr(path.size() - 5)) != ".xlsx") path += ".xlsx";
  return path;
}

}  // namespace

WorkbookOpener desktop_opener() {
  return [](const std::string& path) { return shell_open(path); };
}

// Answers the target only if it is a folder now. No target, a target that is a file and one that
// cannot be examined all give empty text; the error_code form keeps the last case from throwing.
std::string lnk_folder(const AppContext& ctx, const std::string& path) {
  const std::string target = lnk_target(ctx, expand(ctx, path));
  if (target.empty()) return "";
  std::error_code ec;
  return fs::is_directory(path_from_utf8(target), ec) ? target : "";
}

json read_image_answer(const AppContext& ctx, const std::string& path,
                       const FileFactsSource& facts) {
  const PreviewImage image = read_image(ctx, path, facts);
  if (!image.error.empty()) return json{{"error", image.error}};
  return json{{"url", image.url}, {"size", image.size}};
}

// Fractions are cut before the zero test, so null, 0 and 0.9 all give the default 360. Other
// values are clamped: 100 and -50 become 160, and 5000 becomes 1600.
long long preview_width_setting(const json& width) {
  if (!width.is_null() && !width.is_number())
    throw BadArguments("width: 数値ではありません: " + width.dump());
  const double cut = width.is_null() ? 0.0 : std::trunc(width.get<double>());
  if (cut == 0) return DEFAULT_PREVIEW_WIDTH;
  // Kept within range as a double first: a huge width is no whole number of
  // 64 bits.
  return static_cast<long long>(std::clamp(cut, static_cast<double>(MIN_PREVIEW_WIDTH),
                                           static_cast<double>(MAX_PREVIEW_WIDTH)));
}

std::string set_preview(const AppContext& ctx, bool on, const json& width) {
  // The width is checked before the first write, so a bad one throws with nothing stored. The two
  // writes are separate: if the second fails, the on/off value is already saved.
  const long long stored_width = preview_width_setting(width);
  const std::string error = write_ini_value(ctx, "window", "preview", on ? "1" : "0");
  if (!error.empty()) return error;
  return write_ini_value(ctx, "window", "preview_width", std::to_string(stored_width));
}

std::string set_bar_label(const AppContext& ctx, const json& mode) {
  // Only the exact text "icon" selects icons; other text, null or another type stores "full". The
  // type is tested first because get<std::string> throws on anything but text.
  const bool icon = mode.is_string() && mode.get<std::string>() == "icon";
  return write_ini_value(ctx, "window", "bar_label", icon ? "icon" : "full");
}

// The shape of the list is strict and the fields are lenient: null means no rows, while a
// non-array or a row that is not an object rejects the whole list.
std::vector<ExportRow> export_rows(const json& rows) {
  std::vector<ExportRow> out;
  if (rows.is_null()) return out;
  if (!rows.is_array()) throw BadArguments("rows: 行の一覧ではありません");
  out.reserve(rows.size());
  for (const json& r : rows) {
    if (!r.is_object()) throw BadArguments("rows: 行が記録ではありません: " + r.dump());
    ExportRow row;
    row.name = text_field(r, "name");
    row.mtime = number_field(r, "mtime");
    row.type = text_field(r, "type");
    row.size = number_field(r, "size");
    row.size_text = text_field(r, "size_text");
    row.files = number_field(r, "files");
    row.dirs = number_field(r, "dirs");
    row.note = text_field(r, "note");
    row.path = text_field(r, "path");
    out.push_back(std::move(row));
  }
  return out;
}

json export_xlsx(const AppContext& ctx, const std::string& folder, const json& rows, UiThread* ui,
                 const WorkbookOpener& open) {
  // Converted before the dialog opens, so a malformed list throws before the user is asked for a
  // place.
  const std::vector<ExportRow> items = export_rows(rows);
  const std::string proposed = export_file_name(folder, local_time_text("%Y%m%d_%H%M%S"));
  if (!ui) return failed("保存先を選べません: 画面がないため、この操作はできません");
  std::optional<std::vector<std::string>> chosen;
  try {
    chosen = ui->save_dialog(desktop_folder(ctx), proposed, WORKBOOK_FILTER);
  } catch (const std::exception& e) {
    return failed(std::string("保存先を選べません: ") + e.what());
  }
  // No choice, an empty list and an empty name all count as cancelling; the empty message and
  // "cancel" set this apart from a failure.
  if (!chosen || chosen->empty() || chosen->front().empty())
    return json{{"ok", false}, {"msg", ""}, {"cancel", true}};
  const std::string path = with_workbook_extension(chosen->front());

  try {
    write_list_workbook(path_from_utf8(path), folder, items, local_time_now());
  } catch (const ExportError& e) {
    // A refused write gets its own hint about the workbook being open elsewhere and is not logged;
    // other export errors go to the log with their kind.
    if (e.access_denied())
      return failed("書き込めません（同じ名前のブックを Excel で開いていませんか）: " + path);
    ctx.log("[xlsx] " + e.kind() + ": " + e.what());
    return failed("書き出せませんでした: " + e.kind() + ": " + e.what());
  } catch (const std::exception& e) {
    const std::string what = error_text(e);
    ctx.log("[xlsx] " + what);
    return failed("書き出せませんでした: " + what);
  }

  const std::string n = std::to_string(items.size());
  ctx.log("[xlsx] " + n + "件 → " + path);
  std::string msg = "Excel に書き出しました（" + n + " 件）: " + path;
  // The workbook is already written here, so a failure to open it only adds a note to the message
  // and "ok" stays true.
  const std::string not_opened = open(path);
  if (!not_opened.empty()) msg += "（開けませんでした: " + not_opened + "）";
  return json{{"ok", true}, {"path", path}, {"msg", msg}};
}

void register_view_methods(Bridge& bridge, const AppContext& ctx, ViewUi ui, WorkbookOpener open) {
  bridge.add("lnk_folder",
             bind_method([ctx](const std::string& path) { return lnk_folder(ctx, path); }));
  bridge.add("read_image",
             bind_method([ctx](const std::string& path) { return read_image_answer(ctx, path); }));
  bridge.add("set_preview", bind_method([ctx](bool on, const json& width) {
               return set_preview(ctx, on, width);
             }));
  bridge.add("set_bar_label",
             bind_method([ctx](const json& mode) { return set_bar_label(ctx, mode); }));
  bridge.add("export_xlsx",
             bind_method([ctx, ui, open](const std::string& folder, const json& rows) {
               // `ui` is called for each export rather than once at registration, so the export
               // uses the UI thread as it is then, and a null one is answered by export_xlsx.
               return export_xlsx(ctx, folder, rows, ui(), open);
             }));
}

}  // namespace zelmo
