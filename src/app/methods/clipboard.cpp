#include "app/methods/clipboard.h"

#include <exception>
#include <string>
#include <vector>

#include "files/clipboard.h"

namespace zelmo {
namespace {

json no_files(const std::string& error) {
  return {{"paths", json::array()}, {"mode", "copy"}, {"err", error}};
}

}  // namespace

void register_clipboard_methods(Bridge& bridge, const AppContext& ctx, UiRunner on_ui) {
  bridge.add("clip_set", [ctx, on_ui](const json& a) -> json {
    // Arguments are read inside the guard: a malformed call is answered
    // like any other failure to place the files.
    try {
      const std::vector<std::string> paths = arg_strings(a, 0);
      // Anything but "move", whatever its type, is a copy.
      const std::string mode = arg_json(a, 1) == "move" ? "move" : "copy";
      on_ui([paths, mode] {
        clipboard_put_files(paths, mode);
        return json("");
      });
      ctx.log("[clip_set] " + mode + " " + std::to_string(paths.size()) + " 個");
      return "";
    } catch (const std::exception& e) {
      ctx.log(std::string("[clip_set] 載せられません: ") + e.what());
      return e.what();
    }
  });

  bridge.add("clip_get", [ctx, on_ui](const json&) -> json {
    try {
      return on_ui([] {
        const ClipFiles files = clipboard_get_files();
        return json{{"paths", files.paths}, {"mode", files.mode}};
      });
    } catch (const std::exception& e) {
      ctx.log(std::string("[clip_get] 読めません: ") + e.what());
      return no_files(e.what());
    }
  });

  bridge.add("clip_clear", [ctx, on_ui](const json&) -> json {
    try {
      on_ui([] {
        clipboard_clear();
        return json("");
      });
    } catch (const std::exception& e) {
      ctx.log(std::string("[clip_clear] ") + e.what());
    }
    return "";
  });
}

}  // namespace zelmo
