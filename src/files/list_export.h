// The file list as an Excel workbook: the proposed file name and the
// workbook itself, in a fixed layout (folder and time on top, a header row
// that stays in view with an auto filter, one row per item, a total). The
// workbook is built in a scratch file and put in place in one step, so the
// chosen name holds either the whole new workbook or what it held before.
// Called from the export method's bridge thread; blocking file I/O.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"

namespace zelmo {

// One row as the page shows it; a missing number is an empty cell.
struct ExportRow {
  std::string name;
  std::optional<double> mtime;  // seconds since 1970 UTC
  std::string type;
  std::optional<double> size;  // bytes
  std::string size_text;
  std::optional<double> files;
  std::optional<double> dirs;
  std::string note;
  std::string path;
};

// A failed export: `kind` names the failure ("workbook_error" for the
// workbook library, "file_error" for putting the file in place),
// `access_denied` a target another program holds or the user may not write.
class ExportError : public std::runtime_error {
 public:
  ExportError(std::string kind, const std::string& text, bool access_denied = false)
      : std::runtime_error(text), kind_(std::move(kind)), access_denied_(access_denied) {}
  const std::string& kind() const { return kind_; }
  bool access_denied() const { return access_denied_; }

 private:
  std::string kind_;
  bool access_denied_;
};

// "ピルモ_{base}_{stamp}.xlsx": base is the folder's last component without
// the characters no file name may hold, else the whole folder text without
// them, else "一覧".
std::string export_file_name(std::string_view folder, std::string_view stamp);

// Writes the workbook of `rows` under `target`, `now` being the time of the
// export. On failure (ExportError) nothing is left under `target` that was
// not there before.
void write_list_workbook(const std::filesystem::path& target, std::string_view folder,
                         const std::vector<ExportRow>& rows, const LocalTime& now);

}  // namespace zelmo
