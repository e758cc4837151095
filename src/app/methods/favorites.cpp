/*
 * Runs the page's edits of the favourites through the settings file's writers and turns their
 * error text into the reply. No list is kept in memory: the writer runs first, as an argument of
 * answer(), and answer() then reads the file, so the reply shows what the file holds after the
 * edit.
 */
#include "app/methods/favorites.h"

#include "config/ini_writers.h"
#include "web/bind.h"

namespace zelmo {
namespace {

json answer(const AppContext& ctx, const std::string& error) {
  json out;
  out["ok"] = error.empty();
  out["error"] = error;
  out["favorites"] = favorites_json(read_ini(ctx).favorites);
  return out;
}

}  // namespace

json favorites_json(const std::vector<Favorite>& favorites) {
  // Made an array from the start: without favourites the page gets [], where a default json value
  // would be null.
  json list = json::array();
  for (const Favorite& f : favorites) list.push_back({{"name", f.name}, {"path", f.path}});
  return list;
}

json add_favorite(const AppContext& ctx, const std::string& name, const std::string& path) {
  return answer(ctx, add_favorite_to_ini(ctx, name, path));
}

json rename_favorite(const AppContext& ctx, long long idx, const std::string& path,
                     const std::string& name) {
  return answer(ctx, edit_favorite_in_ini(ctx, idx, path, name));
}

json remove_favorite(const AppContext& ctx, long long idx, const std::string& path) {
  // Shares the writer with renaming; the missing name is what asks it to delete the row.
  return answer(ctx, edit_favorite_in_ini(ctx, idx, path, std::nullopt));
}

void register_favorite_methods(Bridge& bridge, const AppContext& ctx) {
  bridge.add("add_favorite", bind_method([ctx](const std::string& name, const std::string& path) {
               return add_favorite(ctx, name, path);
             }));
  // Without an index the row is found by its path alone.
  bridge.add(
      "rename_favorite",
      bind_method([ctx](long long idx, const std::string& path,
                        const std::string& name) { return rename_favorite(ctx, idx, path, name); },
                  -1LL, "", ""));
  bridge.add("remove_favorite",
             bind_method([ctx](long long idx,
                               const std::string& path) { return remove_favorite(ctx, idx, path); },
                         -1LL, ""));
}

}  // namespace zelmo
