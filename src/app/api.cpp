#include "app/api.h"

#include <stdexcept>

#include "app/methods/address.h"
#include "app/methods/clipboard.h"
#include "app/methods/colors.h"
#include "app/methods/drag_out.h"
#include "app/methods/faq.h"
#include "app/methods/favorites.h"
#include "app/methods/file_progress.h"
#include "app/methods/files.h"
#include "app/methods/help.h"
#include "app/methods/icons.h"
#include "app/methods/open.h"
#include "app/methods/places.h"
#include "app/methods/recent.h"
#include "app/methods/search.h"
#include "app/methods/settings.h"
#include "app/methods/shell.h"
#include "app/methods/theme.h"
#include "app/methods/view.h"
#include "app/theme.h"
#include "common/ui_queue.h"

namespace zelmo {

Api::Api(const AppContext& ctx, bool second_window, std::string html_path)
    : ctx_(ctx), second_window_(second_window), html_path_(std::move(html_path)) {}

void Api::attach(WebWindow* window, UiThread* ui) {
  {
    std::lock_guard lock(lock_);
    window_ = window;
    ui_ = ui;
  }
  // A colour the page asked for before the window existed.
  paint_title_bar(ctx_, [this] { return this->window(); });
}

json Api::_on_ui(std::function<json()> fn, std::string_view what, double wait) const {
  UiThread* ui;
  {
    std::lock_guard lock(lock_);
    ui = ui_;
  }
  return run_on_ui<json>(ui, std::move(fn), what, wait);
}

void Api::register_methods(Bridge& bridge) {
  register_settings_methods(bridge, ctx_, second_window_);
  // The address bar (of our own).
  register_address_methods(bridge, ctx_);
  register_favorite_methods(bridge, ctx_);
  register_recent_methods(bridge, ctx_);
  register_file_methods(bridge, ctx_, pending_);
  // Progress and cancel of long file work, and the overwrite dialog's details.
  register_file_progress_methods(bridge, ctx_);
  register_open_methods(bridge, ctx_);
  register_search_methods(bridge, ctx_);
  register_clipboard_methods(bridge, ctx_, [this](std::function<json()> fn) {
    return _on_ui(std::move(fn), "クリップボード");
  });
  register_drag_out(bridge, ctx_, [this] { return window(); });
  // The sidebar's places and the Trash.
  register_place_methods(bridge, ctx_);
  // The list's file icons and shortcut targets.
  register_icon_methods(bridge, ctx_);
  // Shortcut folders, the preview pane, the toolbar's labels and the list's
  // export to a workbook.
  register_view_methods(
      bridge, ctx_,
      [this] {
        std::lock_guard lock(lock_);
        return ui_;
      },
      desktop_opener());
  // Colour schemes and the window's title bar.
  register_theme_methods(bridge, ctx_, [this] { return window(); });
  // The help screen: the about box and the feedback form.
  register_help_methods(
      bridge, HelpFacts{ctx_, html_path_},
      [this] {
        std::lock_guard lock(lock_);
        return ui_;
      },
      desktop_revealer());
  // The colour settings' screen picker and colour dialog.
  register_color_methods(bridge, ctx_, [this]() -> UiQueue* {
    std::lock_guard lock(lock_);
    return ui_;
  });
  // The desktop's context menu and the release checks; the engine is the
  // program's one, never destroyed.
  register_shell_methods(
      bridge, std::make_shared<ShellMethods>(
                  ctx_, std::shared_ptr<ShellMenuEngine>(&shell_menu(), [](ShellMenuEngine*) {})));
}

void Api::attach_faq(Bridge& bridge) {
  attach_faq_methods(bridge, ctx_, [this] {
    std::lock_guard lock(lock_);
    return ui_;
  });
}

}  // namespace zelmo
