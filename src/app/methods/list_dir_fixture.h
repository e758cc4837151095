// The file methods on a bridge of their own, with a program folder and a data
// folder that exist for one test: the page's list_dir call and the log it
// leaves. Test-only; one test thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/methods/files.h"
#include "common/app_context.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo::testing {

struct ListDirFixture {
  TempDir prog;
  TempDir data;
  AppContext ctx{prog.path()};
  Bridge bridge;

  ListDirFixture() { register_file_methods(bridge, ctx, std::make_shared<PendingReads>()); }
  void settings(std::string_view text) { write_bytes(prog / "zelmo_app.ini", text); }
  // The page's call list_dir(path, show_hidden).
  json list(const std::string& path, const json& show_hidden = nullptr) {
    const CallOutcome out = bridge.call("list_dir", json::array({path, show_hidden}));
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << out.error;
    return out.value;
  }
  std::string log() const {
    const std::filesystem::path p = prog / "zelmo_app.log";
    return std::filesystem::exists(p) ? read_bytes(p) : std::string();
  }
};

// The records of a listing by name.
inline std::map<std::string, json> by_name(const json& items) {
  std::map<std::string, json> out;
  for (const json& i : items) out[i["name"]] = i;
  return out;
}

}  // namespace zelmo::testing
