// The file list's smaller services: the folder a shortcut leads to, the
// picture for the preview pane, the pane's and the toolbar's settings, and
// the export of the list to an Excel workbook, which is then opened.
// Registered once at start-up; each call runs on its own bridge thread. The
// export's save dialog is shown on the window's thread while the call waits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "files/file_facts.h"
#include "files/list_export.h"
#include "web/bridge.h"
#include "web/ui_thread.h"
#include "web/web_window.h"

namespace zelmo {

// Every name register_view_methods offers.
inline constexpr const char* VIEW_METHODS[] = {"lnk_folder", "read_image", "set_preview",
                                               "set_bar_label", "export_xlsx"};

// The save dialog's file types, in this order.
inline const std::vector<FileFilter> WORKBOOK_FILTER = {{"Excel ブック (*.xlsx)", {"*.xlsx"}},
                                                        {"All files (*.*)", {"*.*"}}};

// The window's thread for the save dialog, or null when there is none.
using ViewUi = std::function<UiThread*()>;

// Opens the finished workbook with its associated program: shell_open by
// default, replaceable so that tests open nothing. Answers "" or a message.
using WorkbookOpener = std::function<std::string(const std::string& path)>;
WorkbookOpener desktop_opener();

// The target of the shortcut at `path` (expanded) when it is an existing
// folder, otherwise "".
std::string lnk_folder(const AppContext& ctx, const std::string& path);

// {url, size} or {error}.
json read_image_answer(const AppContext& ctx, const std::string& path,
                       const FileFactsSource& facts = file_facts);

// The stored pane width for the page's `width`: cut to a whole number, 360
// for 0 or none, kept within 160 to 1600. A width that is no number is
// refused as BadArguments.
long long preview_width_setting(const json& width);

// "" or the settings write message.
std::string set_preview(const AppContext& ctx, bool on, const json& width);
std::string set_bar_label(const AppContext& ctx, const json& mode);

// The page's row records; BadArguments when `rows` is no list of records.
std::vector<ExportRow> export_rows(const json& rows);

// The whole export: file name, save dialog, workbook, opening. Answers
// {ok, msg, path} or {ok: false, msg} or {ok: false, msg: "", cancel: true}.
json export_xlsx(const AppContext& ctx, const std::string& folder, const json& rows, UiThread* ui,
                 const WorkbookOpener& open);

void register_view_methods(Bridge& bridge, const AppContext& ctx, ViewUi ui, WorkbookOpener open);

}  // namespace zelmo
