// The export's proposed file name and the failures of putting a workbook in
// place, on any host. (The workbook's content is read back by openpyxl in the
// Linux tests.)
#include "files/list_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(ListExportName, BaseFromTheFolderWithoutForbiddenCharacters) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\", "ピルモ_C_20260102_030405.xlsx"},
      {"C:\\Users\\山田\\資料\\", "ピルモ_資料_20260102_030405.xlsx"},
      {"\\\\server\\share\\月次/", "ピルモ_月次_20260102_030405.xlsx"},
      {"/home/user/a<b>c|d?e*\"f\"", "ピルモ_abcdef_20260102_030405.xlsx"},
      {"/", "ピルモ_一覧_20260102_030405.xlsx"},
      {"", "ピルモ_一覧_20260102_030405.xlsx"},
      {"::", "ピルモ_一覧_20260102_030405.xlsx"},
      // Nothing left of the last part: the whole text without the characters.
      {"D:\\報告\\::\\", "ピルモ_D報告_20260102_030405.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(export_file_name(c.folder, "20260102_030405"), c.name);
  }
}

std::vector<ExportRow> one_row() {
  ExportRow r;
  r.name = "a.txt";
  r.size = 5;
  return {r};
}

TEST(ListExportWrite, FailedSaveLeavesNothingUnderTheNameAndKeepsAnOldBook) {
  TempDir dir;
  // A folder that is not there: nothing may appear anywhere.
  const fs::path nowhere = dir / "gone" / "list.xlsx";
  EXPECT_THROW(write_list_workbook(nowhere, "C:\\", one_row(), LocalTime{}), ExportError);
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));

  // A read-only workbook stands for one held by another program: it is
  // refused as access denied and keeps its bytes.
  const fs::path held = dir / "held.xlsx";
  testing::write_bytes(held, "the old workbook");
  fs::permissions(held, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  try {
    write_list_workbook(held, "C:\\", one_row(), LocalTime{});
    ADD_FAILURE() << "written over a read-only workbook";
  } catch (const ExportError& e) {
    EXPECT_TRUE(e.access_denied()) << e.what();
    EXPECT_EQ(e.kind(), "file_error");
  }
  EXPECT_EQ(testing::read_bytes(held), "the old workbook");

  // A folder under the chosen name is no workbook to replace.
  fs::create_directory(dir / "taken.xlsx");
  EXPECT_THROW(write_list_workbook(dir / "taken.xlsx", "C:\\", one_row(), LocalTime{}),
               ExportError);
  EXPECT_TRUE(fs::is_directory(dir / "taken.xlsx"));
  EXPECT_EQ(testing::names_in(dir.path()), (std::set<std::string>{"held.xlsx", "taken.xlsx"}));
  fs::permissions(held, fs::perms::owner_all);
}

TEST(ListExportWrite, ReplacesAnOldWorkbookWhole) {
  TempDir dir;
  const fs::path target = dir / "一覧.xlsx";
  testing::write_bytes(target, "an older export");
  write_list_workbook(target, "C:\\", one_row(), LocalTime{2026, 1, 2, 3, 4, 5});
  const std::string bytes = testing::read_bytes(target);
  EXPECT_TRUE(bytes.starts_with("PK\x03\x04")) << "not a zip package";
  EXPECT_EQ(testing::names_in(dir.path()), (std::set<std::string>{"一覧.xlsx"}));
}

}  // namespace
}  // namespace zelmo
