// FAQ files in and out against a real store: import with and without
// overwriting, a Shift_JIS file, pictures taken along, and an export that
// reads back into the same entries with its pictures embedded.
#include "faq/faq_exchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "faq/faq_store.h"
#include "faq/faq_text.h"
#include "support/temp_dir.h"

namespace zelmo::faq {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

class FaqExchange : public ::testing::Test {
 protected:
  // Settings live for the whole process and setup ignores empty arguments, so they are cleared
  // first; otherwise a value from an earlier test would stay in force. With no db_path given, the
  // database becomes faq.db inside here_.
  void SetUp() override {
    reset_settings();
    SetupArgs args;
    args.app = "ゼルモ";
    args.here = path_to_utf8(here_.path());
    args.log = [this](std::string_view line) { log_ += std::string(line) + "\n"; };
    setup(args);
  }
  // The log callback holds this fixture, so it has to leave the settings before log_ is destroyed.
  void TearDown() override { reset_settings(); }

  TempDir here_;
  // Markdown files lie apart from here_, so a picture beside one of them is out of the store's
  // sight and must be taken along.
  TempDir files_;
  std::string log_;
};

TEST_F(FaqExchange, ImportSkipsOrOverwritesTheSameQuestion) {
  const std::string file = path_to_utf8(files_ / "FAQ.md");
  // Three headings, but the third repeats the first. A repeat inside one file counts as skipped
  // too, which gives 2 added and 1 skipped.
  write_bytes(
      files_ / "FAQ.md",
      "# 題\n\n## 一つ目\n分類：操作\n\n答え1\n\n## 二つ目\n\n答え2\n\n## 一つ目\n\n重複\n");
  json r = import_md(file);
  EXPECT_EQ(r, (json{{"ok", true},
                     {"path", file},
                     {"added", 2},
                     {"updated", 0},
                     {"skipped", 1},
                     {"message", "2件を追加しました／1件は同じ質問があるので飛ばしました"}}));
  EXPECT_NE(log_.find("[faq] 取り込み: 追加2 書き換え0 飛ばし1 （" + file + "）"),
            std::string::npos)
      << log_;
  // Both stored questions and the repeat now meet an existing entry, so all 3 are skipped.
  EXPECT_EQ(import_md(file)["message"], "0件を追加しました／3件は同じ質問があるので飛ばしました");

  save({{"question", "先頭に足した"}});
  // The new entry starts last. The first move makes the order 一つ目, 先頭に足した, 二つ目 and the second puts
  // it in front. The list is read again in between because its index drops from 2 to 1.
  move(list_items()["items"][2]["id"], -1);
  move(list_items()["items"][1]["id"], -1);
  // 一つ目 comes back without its category line, and 三つ目 is new to the store.
  write_bytes(files_ / "FAQ.md", "## 一つ目\n\n新しい答え\n## 三つ目\n");
  r = import_md(file, true);
  EXPECT_EQ(r["message"], "1件を追加しました／1件を書き換えました");
  const json items = list_items()["items"];
  // Overwriting keeps the entry in its place, second, but replaces its category along with its
  // answer: 操作 becomes empty. The new question goes to the end.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]["question"], "先頭に足した");
  EXPECT_EQ(items[1]["question"], "一つ目");
  EXPECT_EQ(items[1]["answer"], "新しい答え");
  EXPECT_EQ(items[1]["category"], "");
  EXPECT_EQ(items[3]["question"], "三つ目");
}

TEST_F(FaqExchange, RefusalsOfImportAndExport) {
  write_bytes(files_ / "empty.md", "# 題だけ\n本文\n");
  const std::string empty = path_to_utf8(files_ / "empty.md");
  EXPECT_EQ(import_md(empty), (json{{"ok", false},
                                    {"path", empty},
                                    {"message", "「## 」で始まる質問が見つかりませんでした"}}));
  const json missing = import_md(path_to_utf8(files_ / "none.md"));
  EXPECT_EQ(missing["ok"], false);
  // rfind from position 0 tests for a prefix; what follows it is the system's own wording, which
  // differs between platforms.
  EXPECT_EQ(missing["message"].get<std::string>().rfind("読み込めません: ", 0), 0u);

  const std::string out = path_to_utf8(files_ / "out.md");
  EXPECT_EQ(export_md(out), (json{{"ok", false}, {"message", "書き出す対象がありません"}}));
  // A refused export must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(files_ / "out.md"));
  save({{"question", "q"}});
  const json unwritable = export_md(path_to_utf8(files_ / "no such folder" / "out.md"));
  EXPECT_EQ(unwritable["ok"], false);
  EXPECT_EQ(unwritable["message"].get<std::string>().rfind("書き出せません: ", 0), 0u);
}

TEST_F(FaqExchange, ShiftJisFileImportsWithItsPictures) {
  // "## 質問\n![図](pic.png)\n" in code page 932.
  write_bytes(files_ / "sjis.md", "## \x8E\xBF\x96\xE2\n![\x90\x7D](pic.png)\n");
  // The single byte 0x50 is "UA==" in base64, the value expected in the answer below.
  write_bytes(files_ / "pic.png", "P");
  EXPECT_EQ(import_md(path_to_utf8(files_ / "sjis.md"))["added"], 1);
  const json item = list_items()["items"][0];
  EXPECT_EQ(item["question"], "質問");
  EXPECT_EQ(item["answer"], "![図](data:image/png;base64,UA==)");
}

TEST_F(FaqExchange, ExportReadsBackWithPicturesEmbeddedOutsideCode) {
  // With neither image_dir nor db_path set, the image folder is the database's folder, here_, so
  // images/a.png resolves against it.
  fs::create_directories(here_ / "images");
  write_bytes(here_ / "images" / "a.png", "A");
  // The same reference stands once in the open and once inside a fence; only the first may be
  // embedded.
  save(
      {{"question", "図のある答え"},
       {"category", "基本"},
       {"answer", "![図](images/a.png)\n\n```\n![図](images/a.png)\n```\n| 列 | 値 |\n|---|---|"}});
  save({{"question", "空の答え"}});
  const std::string out = path_to_utf8(files_ / "FAQ_書き出し.md");
  EXPECT_EQ(export_md(out),
            (json{{"ok", true}, {"path", out}, {"count", 2}, {"message", "2件を書き出しました"}}));
  const std::string md = read_bytes(files_ / "FAQ_書き出し.md");
  EXPECT_EQ(md.rfind("# FAQ（ゼルモ）\n", 0), 0u) << md;
  EXPECT_EQ(md.find('\r'), std::string::npos);
  const std::vector<FaqEntry> back = parse_md(md);
  const std::vector<FaqEntry> want = {{"図のある答え", "基本",
                                       "![図](data:image/png;base64,QQ==)\n\n```\n![図](images/"
                                       "a.png)\n```\n| 列 | 値 |\n|---|---|"},
                                      {"空の答え", "", ""}};
  // The empty answer has to come back empty, not as the placeholder that to_text prints.
  EXPECT_EQ(back, want);
  // The text is built from the stored answers and still shows images/a.png, so the export embedded
  // the picture in its file without changing the store.
  EXPECT_EQ(to_text(),
            (json{{"ok", true},
                  {"text",
                   "FAQ（2件）\n\n1. 図のある答え  ［基本］\n![図](images/a.png)\n\n```\n"
                   "![図](images/a.png)\n```\n| 列 | 値 |\n|---|---|\n\n2. 空の答え\n"
                   "（回答はまだありません）\n"}}));
}

}  // namespace
}  // namespace zelmo::faq
