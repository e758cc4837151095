// The file list's icons as bridge methods: `ext_icons` (type icons by
// extension) and `lnk_icons` (each item's own icon, and for shortcuts their
// target and whether it is a folder). Registered once at start-up; each call
// runs on its own bridge thread and shares the program's icon caches.
#pragma once

#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

// The most entries one call answers; the rest are left out.
inline constexpr std::size_t EXT_ICONS_MAX = 300;
inline constexpr std::size_t LNK_ICONS_MAX = 500;

// {ext: icon answer} for the first 300 extensions; a repeated one is one member.
json ext_icons_json(const AppContext& ctx, const std::vector<std::string>& exts, long long size);

// {name: {t, d, img}} for the first 500 names of `folder` (expanded); `t`
// is read for the items `is_shortcut` names, in one batch. A name
// that is not a single name inside the folder (separators, "." or ".."),
// and every name when the folder is not a full path, answers
// {t: "", d: false, img: ""} without touching anything.
json lnk_icons_json(const AppContext& ctx, const std::string& folder,
                    const std::vector<std::string>& names, long long size);

void register_icon_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
