// The FAQ tab's methods over a real store in a temporary program folder:
// the fragment page and which copy wins, links that cannot be opened, the
// file dialogs' three outcomes for import and export, and attaching beside
// methods the bridge already has.
#include "app/methods/faq.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "faq/faq_store.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// A window's thread whose dialogs answer what the test set and remember
// what they were asked.
class DialogUi : public UiThread {
 public:
  // What both file dialogs return; no value plays the user closing the dialog.
  std::optional<std::vector<std::string>> answer;
  std::string folder, file_name;
  // Starts as the opposite of what the import has to pass, so finding false later proves that
  // open_dialog() was called.
  bool multiple = true;
  std::vector<FileFilter> filters;

  // Runs the function at once on the caller's thread, so the tests need no window loop.
  bool post(std::function<void()> fn) override {
    fn();
    return true;
  }
  std::optional<std::vector<std::string>> save_dialog(
      const std::string& f, const std::string& name,
      const std::vector<FileFilter>& filter) override {
    folder = f;
    file_name = name;
    filters = filter;
    return answer;
  }
  std::optional<std::vector<std::string>> open_dialog(
      bool many, const std::vector<FileFilter>& filter) override {
    multiple = many;
    filters = filter;
    return answer;
  }
  std::optional<std::string> folder_dialog(const std::string&) override { return std::nullopt; }
};

// Gives each test a store in its own temporary folder. The store's settings live outside the
// fixture, so they are reset before the set-up and again afterwards, or one test's folder would
// leak into the next.
class FaqMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    faq::reset_settings();
    faq::SetupArgs args;
    args.app = "ゼルモ";
    args.here = path_to_utf8(here_.path());
    args.bundle = path_to_utf8(here_ / "_internal");
    args.log = [](std::string_view) {};
    faq::setup(args);
  }
  void TearDown() override { faq::reset_settings(); }

  // Has to return void, because ASSERT_TRUE leaves the function with a plain return.
  static void add(const std::string& q, const std::string& c) {
    ASSERT_TRUE(faq::save({{"question", q}, {"answer", q + " の答え"}, {"category", c}})["ok"]);
  }
  static std::size_t count() { return faq::list_items()["items"].size(); }

  TempDir here_;
  // Must stay below here_, whose path it takes: members are initialised in the order of their
  // declaration.
  AppContext ctx_{here_.path()};
  DialogUi ui_;
  DialogHost with_ui_ = [this] { return &ui_; };
  DialogHost no_ui_ = [] { return nullptr; };
};

TEST_F(FaqMethods, FragmentComesFromTheProgramFolderFirstAndIsDecoded) {
  const json missing = faq_ui_html(ctx_);
  EXPECT_FALSE(missing["ok"]);
  EXPECT_EQ(missing["message"],
            "faq_ui.html が見つかりません。このアプリと同じフォルダに置いてください。");

  // With no copy in the program folder itself, the one in _internal is served.
  fs::create_directories(here_ / "_internal");
  write_bytes(here_ / "_internal" / "faq_ui.html", "<p>shipped</p>");
  json shipped = faq_ui_html(ctx_);
  ASSERT_TRUE(shipped["ok"]);
  EXPECT_EQ(shipped["html"], "<p>shipped</p>");

  // A local copy in Shift_JIS ("質問") wins and arrives as UTF-8.
  write_bytes(here_ / "faq_ui.html", "<p>\x8E\xBF\x96\xE2</p>");
  const json local = faq_ui_html(ctx_);
  ASSERT_TRUE(local["ok"]);
  EXPECT_EQ(local["html"], "<p>質問</p>");
  // Both copies exist by now, so the path shows which one was read.
  EXPECT_EQ(path_from_utf8(local["path"].get<std::string>()), here_ / "faq_ui.html");
}

TEST_F(FaqMethods, LinksThatCannotBeOpenedSayWhy) {
  // Blanks are trimmed first, so this counts as an empty link and not as a missing path.
  EXPECT_EQ(faq_open("  \t")["message"], "リンクが空です");
  // The message quotes at most 80 characters, counted as characters.
  std::string long_link = path_to_utf8(here_.path()) + "/ない";
  while (long_link.size() < 400) long_link += "フォルダ";
  // Even at 4 bytes a character, 400 bytes hold 100 characters, so the cut at 80 has to take
  // place.
  const json answer = faq_open(long_link);
  EXPECT_FALSE(answer["ok"]);
  const std::string message = answer["message"];
  const std::string prefix = "開けるリンクではありません: ";
  ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
  const std::string quoted = message.substr(prefix.size());
  EXPECT_EQ(long_link.rfind(quoted, 0), 0u);
  std::size_t chars = 0;
  // Continuation bytes have 10 as their top bits; counting the other bytes counts characters.
  for (unsigned char c : quoted) chars += (c & 0xC0) != 0x80;
  EXPECT_EQ(chars, 80u);
}

TEST_F(FaqMethods, ImportAsksForAFileOnlyWhenNoneIsGiven) {
  const fs::path md = here_ / "in.md";
  write_bytes(md, "# FAQ\n\n## 分類\n\n### 取り込んだ質問\n\n答えです。\n");

  // With neither a path nor a window the import cannot ask, which is a failure and not a cancel.
  EXPECT_EQ(faq_import(no_ui_, nullptr, false)["message"], "ファイルを選ぶ窓を出せませんでした");

  ui_.answer = std::nullopt;  // the user closed the dialog
  const json canceled = faq_import(with_ui_, nullptr, false);
  EXPECT_EQ(canceled, (json{{"ok", false}, {"canceled", true}}));
  // A closed dialog must end the import before the store is touched.
  EXPECT_EQ(count(), 0u);
  EXPECT_FALSE(ui_.multiple);
  ASSERT_EQ(ui_.filters.size(), 2u);
  EXPECT_EQ(ui_.filters[0].name, "FAQ");
  EXPECT_EQ(ui_.filters[0].patterns, (std::vector<std::string>{"*.md", "*.markdown", "*.txt"}));
  EXPECT_EQ(ui_.filters[1].name, "すべてのファイル");

  ui_.answer = std::vector<std::string>{path_to_utf8(md)};
  EXPECT_TRUE(faq_import(with_ui_, nullptr, false)["ok"]);
  EXPECT_EQ(count(), 1u);

  // A given path goes straight to the import; the dialog is not shown.
  ui_.answer = std::nullopt;
  // Without a dialog host, an attempt to ask would fail the call. The same file is imported again
  // with overwrite set, and the count of 1 below shows that its question was not added twice.
  const json again = faq_import(no_ui_, path_to_utf8(md), true);
  EXPECT_TRUE(again["ok"]) << again.dump();
  EXPECT_EQ(count(), 1u);
}

TEST_F(FaqMethods, ExportProposesATimedNameInTheProgramFolderAndKeepsTheFilter) {
  // The two questions share no search word, so the filtered export further down can contain one
  // and must lack the other.
  add("ごみ箱から戻すには", "ファイル");
  add("検索が遅いとき", "検索");

  EXPECT_EQ(faq_export(ctx_, no_ui_, "", "", nullptr)["message"],
            "保存先を選ぶ窓を出せませんでした");

  ui_.answer = std::nullopt;
  // The dialog is answered as closed, but it has still recorded the folder and the name proposed
  // to it.
  EXPECT_EQ(faq_export(ctx_, with_ui_, "", "", nullptr), (json{{"ok", false}, {"canceled", true}}));
  EXPECT_EQ(path_from_utf8(ui_.folder), here_.path());
  // FAQ_YYYYmmdd_HHMMSS.md
  ASSERT_EQ(ui_.file_name.size(), std::string("FAQ_20261102_123559.md").size()) << ui_.file_name;
  // "FAQ_" takes positions 0 to 3, the date 4 to 11, the underscore 12 and the time 13 to 18, so
  // the extension starts at 19.
  EXPECT_EQ(ui_.file_name.rfind("FAQ_", 0), 0u);
  EXPECT_EQ(ui_.file_name[12], '_');
  EXPECT_EQ(ui_.file_name.substr(19), ".md");

  // The Japanese file name also takes the path through its conversion to UTF-8 and back.
  const fs::path out = here_.path() / path_from_utf8("書き出し.md");
  ui_.answer = std::vector<std::string>{path_to_utf8(out)};
  const json done = faq_export(ctx_, with_ui_, "ごみ箱", "", nullptr);
  ASSERT_TRUE(done["ok"]) << done.dump();
  const std::string text = read_bytes(out);
  EXPECT_NE(text.find("ごみ箱から戻すには"), std::string::npos);
  EXPECT_EQ(text.find("検索が遅いとき"), std::string::npos);

  // Nothing matching: the exchange's message, and no file.
  const fs::path none = here_ / "none.md";
  const json empty = faq_export(ctx_, no_ui_, "見つからない語", "", path_to_utf8(none));
  EXPECT_FALSE(empty["ok"]);
  EXPECT_FALSE(fs::exists(none));
}

TEST_F(FaqMethods, AttachKeepsAMethodTheBridgeAlreadyHas) {
  Bridge bridge;
  // Added before attaching, with an answer the store would not give, so the call below shows which
  // of the two methods stayed.
  bridge.add("faq_list", [](const json&) { return json("own"); });
  attach_faq_methods(bridge, ctx_, no_ui_);
  for (const char* name : FAQ_METHODS) EXPECT_TRUE(bridge.has(name)) << name;
  EXPECT_EQ(bridge.call("faq_list", json::array()).value, "own");
  add("質問", "");
  // The call passes no arguments at all, yet has to succeed and list the entry as an unfiltered
  // call does.
  const CallOutcome text = bridge.call("faq_text", json::array());
  ASSERT_EQ(text.kind, CallOutcome::Kind::ok) << text.error;
  EXPECT_NE(text.value["text"].get<std::string>().find("質問"), std::string::npos);
  // What the store answers is passed on as it stands.
  const CallOutcome impossible = bridge.call("faq_move", json::array({"abc", 1}));
  ASSERT_EQ(impossible.kind, CallOutcome::Kind::ok) << impossible.error;
  // A refusal by the store is still a completed call: the outcome's kind is ok, and only the value
  // says false.
  EXPECT_EQ(impossible.value, (json{{"ok", false}}));
}

}  // namespace
}  // namespace zelmo
