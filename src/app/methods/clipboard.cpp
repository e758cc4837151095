#include "app/methods/clipboard.h"

#include <exception>
#include <string>
#include <vector>

#include "files/clipboard.h"
#include "web/bind.h"

namespace zelmo {
namespace {

json no_files(const std::string& error) {
  return {{"paths", json::array()}, {"mode", "copy"}, {"err", error}};
}

// The first argument read as a list of texts, with the same refusal as for
// any method's first argument.
std::vector<std::string> first_texts(const json& value) {
  json args = json::array();
  args.push_back(value);
  return arg_strings(args, 0);
}

}  // namespace

void register_clipboard_methods(Bridge& bridge, const AppContext& ctx, const UiRunner& on_ui) {
  bridge.add("clip_set", bind_method([ctx, on_ui](const json& list, const json& how) -> json {
               // The paths are read inside the guard: a malformed call is answered
               // like any other failure to place the files.
               try {
                 const std::vector<std::string> paths = first_texts(list);
                 // Anything but "move", whatever its type, is a copy.
                 const std::string mode = how == "move" ? "move" : "copy";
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
             }));

  bridge.add("clip_get", bind_method([ctx, on_ui]() -> json {
               try {
                 return on_ui([] {
                   const ClipFiles files = clipboard_get_files();
                   return json{{"paths", files.paths}, {"mode", files.mode}};
                 });
               } catch (const std::exception& e) {
                 ctx.log(std::string("[clip_get] 読めません: ") + e.what());
                 return no_files(e.what());
               }
             }));

  bridge.add("clip_clear", bind_method([ctx, on_ui]() -> json {
               try {
                 on_ui([] {
                   clipboard_clear();
                   return json("");
                 });
               } catch (const std::exception& e) {
                 ctx.log(std::string("[clip_clear] ") + e.what());
               }
               return "";
             }));
}

}  // namespace zelmo
