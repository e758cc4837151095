/*
 * Connects the page's colour-scheme calls to the functions that store, read and paint a scheme.
 * The handlers hold their own copy of the context and keep no scheme themselves, so each history
 * request reads it afresh.
 */
#include "app/methods/theme.h"

#include <string>
#include <utility>

#include "app/theme.h"
#include "web/bind.h"

namespace zelmo {

json theme_history_json(const AppContext& ctx) {
  json out = json::array();
  for (const Scheme& s : read_theme_history(ctx))
    out.push_back(json::array({s.theme, s.bg, s.bar, s.title}));
  return out;
}

void register_theme_methods(Bridge& bridge, const AppContext& ctx,
                            std::function<WebWindow*()> window) {
  bridge.add("set_theme",
             bind_method(
                 [ctx](const std::string& theme, const std::string& bg, const std::string& bar,
                       bool record, const std::string& title_color) {
                   return set_theme(ctx, theme, bg, bar, record, title_color);
                 },
                 true, std::string("auto")));
  bridge.add("theme_history", bind_method([ctx] { return theme_history_json(ctx); }));
  // Painting never fails to the page: what goes wrong is logged.
  bridge.add("paint_title",
             bind_method([ctx, window = std::move(window)](const std::string& color) {
               // The colour must be recorded before painting, since paint_title_bar is given only
               // the context and the window and not the colour itself.
               set_requested_title_color(color);
               paint_title_bar(ctx, window);
               return std::string();
             }));
}

}  // namespace zelmo
