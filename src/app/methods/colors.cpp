#include "app/methods/colors.h"

#include <exception>

#include "icons/color_picker.h"
#include "web/bind.h"

namespace zelmo {

std::string pick_color_method(const AppContext& ctx, UiQueue* ui) {
  try {
    const std::string colour = pick_color(ui);
    ctx.log("[spoit] 選んだ色: " + (colour.empty() ? std::string("（やめた）") : colour));
    return colour;
  } catch (const std::exception& e) {
    ctx.log(std::string("[spoit] スポイトを出せません: ") + e.what());
    return "";
  }
}

std::string ask_color_method(const AppContext& ctx, const std::string& initial,
                             const std::string& title, UiQueue* ui) {
  try {
    const std::string colour = ask_color(initial, title, ui);
    ctx.log("[color] " + title + ": " + (colour.empty() ? std::string("（キャンセル）") : colour));
    return colour;
  } catch (const std::exception& e) {
    ctx.log(std::string("[color] 色の設定画面を出せません: ") + e.what());
    return "";
  }
}

void register_color_methods(Bridge& bridge, const AppContext& ctx, ColorUi ui) {
  bridge.add("pick_color", bind_method([ctx, ui] { return pick_color_method(ctx, ui()); }));
  bridge.add("ask_color", bind_method(
                              [ctx, ui](const std::string& initial, const std::string& title) {
                                return ask_color_method(ctx, initial, title, ui());
                              },
                              std::string(), std::string(DEFAULT_COLOR_TITLE)));
}

}  // namespace zelmo
