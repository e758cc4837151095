// Opening hits in an editor for real: a recorder program set as the editor
// writes the arguments it was started with, so each test sees the exact
// command the user's editor would get.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "files/file_times.h"
#include "search/grep_open.h"
#include "support/temp_dir.h"
#include "support/written_file.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::wait_for_written;
using testing::write_bytes;

// A program folder whose settings name a recorder as the editor. The
// recorder's file name picks the argument form (a name beginning with
// "sakura" takes -Y= and -X=).
class RecordedEditor {
 public:
  explicit RecordedEditor(const std::string& name = "sakura") {
    fs::create_directory(here_ / "bin");
    editor_ = here_ / "bin" / name;
    write_bytes(editor_, "#!/bin/sh\nout='" + path_to_utf8(call()) +
                             "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                             "mv \"$out.tmp\" \"$out\"\n");
    fs::permissions(editor_, fs::perms::owner_all);
    write_bytes(here_ / "zelmo_app.ini", "[programs]\neditor = " + path_to_utf8(editor_) + "\n");
  }
  const AppContext& ctx() const { return ctx_; }
  const fs::path& here() const { return here_.path(); }
  const fs::path& editor() const { return editor_; }

  // The arguments of the one start since the last call, one a line.
  std::string arguments() {
    std::string got = wait_for_written(call());
    fs::remove(call());
    return got;
  }

 private:
  fs::path call() const { return here_ / "call"; }
  TempDir here_;
  AppContext ctx_{here_.path()};
  fs::path editor_;
};

std::string lines(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += item + "\n";
  return out;
}

TEST(GrepOpenEditor, AtTheHitsLineAndFirstMatch) {
  RecordedEditor rec;
  TempDir files;
  const std::string text = path_to_utf8(files / "メモ.txt");
  const std::string pdf = path_to_utf8(files / "report.PDF");
  write_bytes(files / "メモ.txt", "one\n");
  write_bytes(files / "report.PDF", "%PDF-1.4\n");
  struct Case {
    json hit;
    std::string how;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{{"path", text}, {"line", 7}, {"cols", {{4, 9}, {12, 14}}}}, "auto", {"-Y=7", "-X=5", text}},
      {{{"path", text}, {"line", 7}, {"cols", {{4, 9}}}}, "editor", {"-Y=7", "-X=5", text}},
      // Found by name: no line, the column of the match in the name.
      {{{"path", text}, {"line", 0}, {"cols", {{2, 4}}}}, "auto", {"-Y=1", "-X=3", text}},
      {{{"path", text}}, "", {"-Y=1", "-X=1", text}},
      {{{"path", text}, {"line", nullptr}, {"cols", json::array()}},
       "auto",
       {"-Y=1", "-X=1", text}},
      // Any kind goes to the editor when asked, also under an unknown way.
      {{{"path", pdf}, {"line", 2}, {"page", 1}, {"cols", {{0, 3}}}},
       "editor",
       {"-Y=2", "-X=1", pdf}},
      {{{"path", pdf}, {"line", 2}, {"cols", {{0, 3}}}}, "sideways", {"-Y=2", "-X=1", pdf}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grep_open(rec.ctx(), c.hit, c.how), "") << c.hit.dump();
    EXPECT_EQ(rec.arguments(), lines(c.args)) << c.hit.dump();
  }
}

TEST(GrepOpenEditor, PathFromTheHitIsExpanded) {
  RecordedEditor rec;
  TempDir files;
  write_bytes(files / "a.txt", "x\n");
  ScopedEnv env("ZELMO_HIT_DIR", path_to_utf8(files.path()));
  const json hit = {{"path", "%ZELMO_HIT_DIR%/a.txt"}, {"line", 4}};
  EXPECT_EQ(grep_open(rec.ctx(), hit, "auto"), "");
  EXPECT_EQ(rec.arguments(), lines({"-Y=4", "-X=1", path_to_utf8(files / "a.txt")}));
}

TEST(GrepOpenEditor, EditorThatCannotStart) {
  RecordedEditor rec;
  TempDir files;
  write_bytes(files / "a.txt", "x\n");
  fs::permissions(rec.editor(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string answer =
      grep_open(rec.ctx(), {{"path", path_to_utf8(files / "a.txt")}, {"line", 1}}, "auto");
  EXPECT_TRUE(starts_with(answer, path_to_utf8(rec.editor()) + " を起動できません: ")) << answer;
  EXPECT_GT(answer.size(), path_to_utf8(rec.editor()).size() + 30) << "the reason is given";
}

TEST(GrepOpenOcrText, CachedTextOpensBelowTheHeading) {
  for (bool with_temp : {true, false}) {
    RecordedEditor rec;
    TempDir files;
    TempDir temp;
    const fs::path image = files / "scan 1.png";
    write_bytes(image, "png bytes");
    const std::int64_t mtime = modification_time(image)->ns / 1'000'000'000;
    write_bytes(
        rec.here() / "grep_ocr_cache.json",
        json({{path_to_utf8(image), {{"size", 9}, {"mtime", mtime}, {"text", "一行目\n二行目"}}}})
            .dump());
    const std::string temp_text = path_to_utf8(temp.path());
    ScopedEnv env("TEMP", with_temp ? &temp_text : nullptr);
    const fs::path out = (with_temp ? temp.path() : rec.here()) / "scan 1_文字認識.txt";

    EXPECT_EQ(grep_open(rec.ctx(), {{"path", path_to_utf8(image)}, {"line", 3}}, "ocrtext"), "");
    EXPECT_EQ(rec.arguments(), lines({"-Y=5", "-X=1", path_to_utf8(out)}));
    EXPECT_EQ(read_bytes(out),
              "\xEF\xBB\xBF# " + path_to_utf8(image) +
                  " を文字認識（誤読辞書を当てたもの）\r\n\r\n一行目\r\n二行目\r\n");
    // A hit without a line opens on the first line of the text.
    EXPECT_EQ(grep_open(rec.ctx(), {{"path", path_to_utf8(image)}}, "ocrtext"), "");
    EXPECT_EQ(rec.arguments(), lines({"-Y=3", "-X=1", path_to_utf8(out)}));
  }
}

TEST(GrepOpenOcrText, FolderForTheTextCannotBeWritten) {
  RecordedEditor rec;
  TempDir files;
  const fs::path image = files / "scan.png";
  write_bytes(image, "png");
  const std::int64_t mtime = modification_time(image)->ns / 1'000'000'000;
  write_bytes(rec.here() / "grep_ocr_cache.json",
              json({{path_to_utf8(image), {{"size", 3}, {"mtime", mtime}, {"text", "x"}}}}).dump());
  ScopedEnv env("TEMP", path_to_utf8(files / "no such folder"));
  const std::string answer = grep_open(rec.ctx(), {{"path", path_to_utf8(image)}}, "ocrtext");
  EXPECT_TRUE(starts_with(answer, "開けません: ")) << answer;
  EXPECT_FALSE(fs::exists(files / "no such folder"));
}

}  // namespace
}  // namespace zelmo
