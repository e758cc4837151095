// A program folder of its own for one test, with its settings file written
// and read back byte for byte. Test-only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/app_context.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

struct SettingsFolder {
  TempDir dir;
  AppContext ctx{dir.path()};
  std::filesystem::path ini() const { return dir / "zelmo_app.ini"; }
  void put(std::string_view text) const { write_bytes(ini(), text); }
  std::string text() const { return read_bytes(ini()); }
};

}  // namespace zelmo::testing
