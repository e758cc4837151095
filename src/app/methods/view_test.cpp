// The view methods with real settings files and real workbooks: the preview
// pane's and toolbar's settings, the export through a stand-in save dialog
// (a chosen path, a cancel, a dialog that cannot be shown, no window) with
// an opener that opens nothing, and the bridge's argument checks.
#include "app/methods/view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "config/known_folder.h"
#include "config/settings.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// The window's thread as the export sees it: its save dialog answers what
// the test says and remembers what it was asked.
class SavingUi : public UiThread {
 public:
  // Unset stands for a cancelled dialog, an empty list for one closed with nothing chosen. The
  // export has to treat the two alike.
  std::optional<std::vector<std::string>> answer;
  bool fails = false;
  int shown = 0;
  std::string folder, file_name;
  std::vector<FileFilter> filters;

  // Runs the function at once on the caller's thread, so no message loop is needed and nothing is
  // left pending when the call returns.
  bool post(std::function<void()> fn) override {
    fn();
    return true;
  }
  std::optional<std::vector<std::string>> save_dialog(
      const std::string& in, const std::string& name,
      const std::vector<FileFilter>& types) override {
    // Counted before the failure is thrown, so `shown` includes dialogs that could not be shown.
    // The folder, name and filters are remembered only when the dialog succeeds.
    ++shown;
    if (fails) throw std::runtime_error("窓を出せません");
    folder = in;
    file_name = name;
    filters = types;
    return answer;
  }
  std::optional<std::vector<std::string>> open_dialog(bool,
                                                      const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::string> folder_dialog(const std::string&) override { return std::nullopt; }
};

// Each test gets its own program folder, home folder and output folder, so settings, log and
// workbooks never mix between tests.
class ViewMethods : public ::testing::Test {
 protected:
  // The cache is cleared on both sides: before, so that a folder found under an earlier home is
  // not reused, and after, so that this test's temporary home does not reach the next one. Members
  // are built before SetUp runs, so the profile variable already points to the new home here.
  void SetUp() override { reset_known_folder_cache(); }
  void TearDown() override { reset_known_folder_cache(); }

  // Reads the file again on every call, so the tests check what reached the disk.
  Settings settings() const { return read_ini(ctx_).settings; }
  std::string ini_text() const { return testing::read_bytes(ctx_.here() / "zelmo_app.ini"); }
  std::string log_text() const { return read_file(ctx_.data_file("zelmo_app.log")).value_or(""); }

  // An opener that remembers what it was given and answers `opened`.
  WorkbookOpener opener(std::string opened = "") {
    // `opened` is copied because the parameter is gone by the time the opener runs. `this` is
    // captured as a pointer, so the opener must not outlive the fixture.
    return [this, opened](const std::string& path) {
      opened_.push_back(path);
      return opened;
    };
  }

  // The order of these members matters: they are initialised from top to bottom, and home_var_
  // needs home_, as ctx_ needs here_.
  TempDir here_;
  TempDir home_;
  TempDir out_;
  ScopedEnv home_var_{testing::PROFILE_VARIABLE, home_.path().string()};
  AppContext ctx_{here_.path()};
  std::vector<std::string> opened_;
};

// The cases fix the order of the steps: cut to a whole number, replace 0 by 360, then apply the
// limits. So 0.5 is cut to 0 and becomes 360, while -20 is not 0 and is raised to 160. 1e300 does
// not fit a long long, so it must be limited before any conversion.
TEST_F(ViewMethods, PreviewPaneStateAndWidthAreStored) {
  const struct {
    const char* label;
    bool on;
    json width;
    const char* preview;
    long long stored;
  } cases[] = {
      {"narrower than the least", true, 100, "1", 160},
      {"zero", false, 0, "0", 360},
      {"missing", true, nullptr, "1", 360},
      {"wider than the most", true, 2000, "1", 1600},
      {"fraction cut", false, 480.9, "0", 480},
      {"below one is zero", true, 0.5, "1", 360},
      {"negative", true, -20, "1", 160},
      {"huge", true, 1e300, "1", 1600},
  };
  // The file starts with a comment and a foreign key, which every write below has to leave in
  // place. All cases then write to this one file, each replacing the values of the one before.
  testing::write_bytes(here_ / "zelmo_app.ini", "; 表示\r\n[window]\r\ntheme = dark\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(set_preview(ctx_, c.on, c.width), "");
    EXPECT_EQ(settings().preview, c.on);
    EXPECT_EQ(settings().preview_width, c.stored);
    const std::string text = ini_text();
    EXPECT_NE(text.find(std::string("preview = ") + c.preview + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("preview_width = " + std::to_string(c.stored) + "\r\n"), std::string::npos)
        << text;
  }
  // The original text is still the start of the file, byte for byte, so the new keys came after it
  // and the CR LF line ends were kept.
  EXPECT_TRUE(ini_text().starts_with("; 表示\r\n[window]\r\ntheme = dark\r\n"));
  // A missing width falls back to 360, but text and booleans are refused; `true` is not taken as
  // 1.
  EXPECT_THROW(preview_width_setting("wide"), BadArguments);
  EXPECT_THROW(preview_width_setting(true), BadArguments);
}

// The comparison is exact, without trimming or case folding, and anything else is stored as "full"
// rather than refused, even null or a number.
TEST_F(ViewMethods, ToolbarLabelIsIconOnlyForExactlyIcon) {
  const struct {
    json mode;
    const char* stored;
  } cases[] = {{"icon", "icon"},  {"ICON", "full"}, {"full", "full"}, {"", "full"},
               {nullptr, "full"}, {3, "full"},      {" icon", "full"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode.dump());
    EXPECT_EQ(set_bar_label(ctx_, c.mode), "");
    EXPECT_EQ(settings().bar_label, c.stored);
  }
}

TEST_F(ViewMethods, SettingsThatCannotBeWrittenAnswerTheWriteMessage) {
  // A read-only settings file is refused whoever runs the program.
  const std::string before = "[window]\npreview = 1\n";
  testing::write_bytes(here_ / "zelmo_app.ini", before);
  fs::permissions(here_ / "zelmo_app.ini", fs::perms::owner_read);
  // The settings layer's own message, with its hint for a held file.
  const std::string hint = "設定ファイルをサクラエディタなどで開いていませんか";
  // The new values differ from the stored preview = 1, so the unchanged text checked at the end
  // proves that neither call wrote.
  const std::string preview = set_preview(ctx_, false, 300);
  EXPECT_NE(preview.find(hint), std::string::npos) << preview;
  const std::string label = set_bar_label(ctx_, "icon");
  EXPECT_NE(label.find(hint), std::string::npos) << label;
  // Write permission is given back before the folder is cleaned up, since Windows does not delete
  // a read-only file.
  fs::permissions(here_ / "zelmo_app.ini", fs::perms::owner_all);
  EXPECT_EQ(ini_text(), before);
}

// One file and one folder. The folder has null for time and size, carries counts instead, and
// leaves out the type and path keys, so the export has to cope with both null and absent values.
json rows() {
  return json::array({
      {{"name", "a.txt"},
       {"mtime", 1767225600},
       {"type", "テキスト"},
       {"size", 10},
       {"size_text", "10 B"},
       {"path", "/x/a.txt"}},
      {{"name", "dir"}, {"mtime", nullptr}, {"size", nullptr}, {"files", 2}, {"dirs", 0}},
  });
}

TEST_F(ViewMethods, ExportWritesTheChosenWorkbookAndOpensIt) {
  SavingUi ui;
  // The dialog answers two paths and the first lacks an extension. Only the first may be used, and
  // ".xlsx" has to be added to it before writing, opening, logging and answering.
  const std::string chosen = path_to_utf8(out_ / "月次一覧");  // no extension typed
  ui.answer = std::vector<std::string>{chosen, path_to_utf8(out_ / "second.xlsx")};
  const json answer = export_xlsx(ctx_, "C:\\", rows(), &ui, opener());

  const std::string path = chosen + ".xlsx";
  // The count in the message is the number of rows, folders included, so these two records give 2.
  EXPECT_EQ(
      answer,
      (json{{"ok", true}, {"path", path}, {"msg", "Excel に書き出しました（2 件）: " + path}}));
  // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
  EXPECT_TRUE(read_file(path_from_utf8(path))->starts_with("PK"));
  EXPECT_FALSE(fs::exists(out_ / "second.xlsx"));
  EXPECT_EQ(opened_, std::vector<std::string>{path});
  EXPECT_NE(log_text().find("[xlsx] 2件 → " + path), std::string::npos) << log_text();

  // Asked in the Desktop folder with the proposed name and the two types.
  EXPECT_TRUE(ui.folder.ends_with("Desktop")) << ui.folder;
  // The proposed name is built from the listed folder: for "C:\" only the drive letter C is left,
  // as a colon or backslash cannot stand in a Windows file name.
  EXPECT_TRUE(ui.file_name.starts_with("ピルモ_C_")) << ui.file_name;
  EXPECT_TRUE(ui.file_name.ends_with(".xlsx")) << ui.file_name;
  // The time in the name is not known here, so only its length is compared. The sample supplies
  // the right number of digits, and both sides count UTF-8 bytes.
  EXPECT_EQ(ui.file_name.size(), std::string("ピルモ_C_20260102_030405.xlsx").size());
  ASSERT_EQ(ui.filters.size(), 2u);
  EXPECT_EQ(ui.filters[0].name, "Excel ブック (*.xlsx)");
  EXPECT_EQ(ui.filters[0].patterns, std::vector<std::string>{"*.xlsx"});
  EXPECT_EQ(ui.filters[1].name, "All files (*.*)");
}

// An empty list still makes a workbook. The extension is recognised whatever its case, so
// LIST.XLSX does not become LIST.XLSX.xlsx. A failed opening leaves `ok` true, because the file
// was saved; the opener's message is only added in brackets.
TEST_F(ViewMethods, ExportTellsWhenTheWorkbookDidNotOpenAndKeepsAnUpperCaseExtension) {
  SavingUi ui;
  const std::string path = path_to_utf8(out_ / "LIST.XLSX");
  ui.answer = std::vector<std::string>{path};
  const json answer = export_xlsx(ctx_, "/srv/共有", json::array(), &ui, opener("関連付けなし"));
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["path"], path);
  EXPECT_EQ(answer["msg"],
            "Excel に書き出しました（0 件）: " + path + "（開けませんでした: 関連付けなし）");
  // For a longer path the last folder's name goes into the proposal, here 共有 from /srv/共有.
  EXPECT_TRUE(ui.file_name.starts_with("ピルモ_共有_")) << ui.file_name;
}

// A cancel answers an empty message and the `cancel` flag, which lets the page tell it from a real
// failure.
TEST_F(ViewMethods, ExportWithoutAChoiceWritesNothing) {
  const json cancel = {{"ok", false}, {"msg", ""}, {"cancel", true}};
  SavingUi cancelled;
  EXPECT_EQ(export_xlsx(ctx_, "/", rows(), &cancelled, opener()), cancel);
  SavingUi nothing_chosen;
  nothing_chosen.answer = std::vector<std::string>{};
  EXPECT_EQ(export_xlsx(ctx_, "/", rows(), &nothing_chosen, opener()), cancel);

  SavingUi broken;
  // An exception from the dialog must not leave the export; its text follows the general message.
  // A null window takes the same form with its own reason.
  broken.fails = true;
  EXPECT_EQ(export_xlsx(ctx_, "/", rows(), &broken, opener()),
            (json{{"ok", false}, {"msg", "保存先を選べません: 窓を出せません"}}));
  EXPECT_EQ(
      export_xlsx(ctx_, "/", rows(), nullptr, opener()),
      (json{{"ok", false}, {"msg", "保存先を選べません: 画面がないため、この操作はできません"}}));
  // None of the four attempts may reach the writing or the opening step.
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(testing::names_in(out_.path()).empty());
}

TEST_F(ViewMethods, ExportThatCannotSaveLeavesTheOldWorkbookAndSaysWhy) {
  SavingUi ui;
  const fs::path held = out_ / "held.xlsx";
  // The held file's content is no workbook, so finding it unchanged later shows that the export
  // did not touch it. Read-only permission takes the place of a lock held by Excel.
  testing::write_bytes(held, "open in Excel");
  fs::permissions(held, fs::perms::owner_read);
  ui.answer = std::vector<std::string>{path_to_utf8(held)};
  EXPECT_EQ(export_xlsx(ctx_, "/", rows(), &ui, opener()),
            (json{{"ok", false},
                  {"msg", "書き込めません（同じ名前のブックを Excel で開いていませんか）: " +
                              path_to_utf8(held)}}));
  EXPECT_EQ(testing::read_bytes(held), "open in Excel");
  fs::permissions(held, fs::perms::owner_all);

  // The parent folder does not exist and is not created. This failure gets the general message
  // with the error kind, not the hint about Excel, and is also logged.
  ui.answer = std::vector<std::string>{path_to_utf8(out_ / "gone" / "list.xlsx")};
  const json missing_folder = export_xlsx(ctx_, "/", rows(), &ui, opener());
  EXPECT_EQ(missing_folder["ok"], false);
  const std::string msg = missing_folder["msg"];
  EXPECT_TRUE(msg.starts_with("書き出せませんでした: file_error: ")) << msg;
  EXPECT_NE(log_text().find("[xlsx] file_error: "), std::string::npos) << log_text();
  EXPECT_TRUE(opened_.empty());
  // No partial or temporary workbook may stay behind after either failure.
  EXPECT_EQ(testing::names_in(out_.path()), std::set<std::string>{"held.xlsx"});
}

// Values of the wrong type inside a record are dropped, not converted: the text "12" and the
// boolean give no number, and the number 7 gives an empty note. 3.5 stays as it is, and an empty
// record still counts as a row.
TEST_F(ViewMethods, RowRecordsTakeNumbersOnlyWhereNumbersBelong) {
  const std::vector<ExportRow> got = export_rows(
      json::array({{{"name", "a"}, {"size", "12"}, {"mtime", true}, {"files", 3.5}, {"note", 7}},
                   json::object()}));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "a");
  EXPECT_FALSE(got[0].size);
  EXPECT_FALSE(got[0].mtime);
  EXPECT_EQ(got[0].files, 3.5);
  EXPECT_EQ(got[0].note, "");
  EXPECT_EQ(got[1].path, "");
  // Null means no rows, while a string or a list holding something other than records is refused
  // as a whole.
  EXPECT_TRUE(export_rows(nullptr).empty());
  EXPECT_THROW(export_rows("rows"), BadArguments);
  EXPECT_THROW(export_rows(json::array({1})), BadArguments);
}

TEST_F(ViewMethods, BridgeOffersTheMethodsAndRefusesBadArguments) {
  Bridge bridge;
  SavingUi ui;
  // The window is supplied through a function that refers to the local `ui`, so `ui` must live as
  // long as export calls are made.
  register_view_methods(
      bridge, ctx_, [&ui] { return &ui; }, opener());
  for (const char* name : VIEW_METHODS) EXPECT_TRUE(bridge.has(name)) << name;
  EXPECT_EQ(bridge.call("set_preview", json::array({true, "wide"})).kind,
            CallOutcome::Kind::bad_arguments);
  // A left-out last argument counts as no width, which gives the default 360 checked next.
  EXPECT_EQ(bridge.call("set_preview", json::array({true})).value, "");
  EXPECT_EQ(settings().preview_width, 360);
  EXPECT_EQ(bridge.call("set_bar_label", json::array({"icon"})).value, "");
  EXPECT_EQ(settings().bar_label, "icon");
  EXPECT_EQ(bridge.call("read_image", json::array({"doc.pdf"})).value,
            (json{{"error", "画像ではありません"}}));
  // The rows are checked before the dialog appears, which the count of 0 below confirms; a user is
  // not asked for a file name that cannot be used.
  EXPECT_EQ(bridge.call("export_xlsx", json::array({"/", "rows"})).kind,
            CallOutcome::Kind::bad_arguments);
  EXPECT_EQ(ui.shown, 0);
  // `ui.answer` was never set, so this valid call gets as far as the dialog and ends as a cancel.
  EXPECT_EQ(bridge.call("export_xlsx", json::array({"/", json::array()})).value,
            (json{{"ok", false}, {"msg", ""}, {"cancel", true}}));
  EXPECT_EQ(ui.shown, 1);
  EXPECT_EQ(bridge.call("lnk_folder", json::array({path_to_utf8(out_ / "none.lnk")})).value, "");
}

// The type comes out as image/gif despite the upper-case extension. The six bytes "GIF89a" encode
// to eight Base64 characters without padding, and `size` counts the raw bytes, not the encoded
// ones.
TEST_F(ViewMethods, ReadImageAnswersUrlAndSize) {
  testing::write_bytes(out_ / "p.GIF", "GIF89a");
  EXPECT_EQ(read_image_answer(ctx_, path_to_utf8(out_ / "p.GIF")),
            (json{{"url", "data:image/gif;base64,R0lGODlh"}, {"size", 6}}));
}

}  // namespace
}  // namespace zelmo
