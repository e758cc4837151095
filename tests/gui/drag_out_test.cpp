// Files dragged out of the window by the page: dropped back on the window
// they reach the page as the program's own; dropped on another program they
// arrive there with only a copy offered; and once that drag is over, the same
// files dropped from elsewhere count as foreign again.
#include "app/methods/drag_out.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/methods/drop_in.h"
#include "helper_process.h"
#include "page_fixture.h"
#include "pointer_moves.h"

namespace zelmo::testing {
namespace {

// The page starts the drag the way the program's page does: from its own
// mouse handler, while the button is still held down.
constexpr char DRAG_PAGE_SCRIPT[] = R"(
  window.qxDropIn = (paths, inner) => report('qxDropIn', { paths, inner });
  document.addEventListener('dragover', e => e.preventDefault());
  let asked = false;
  document.addEventListener('mousemove', e => {
    if (!(e.buttons & 1) || asked) return;
    asked = true;
    settleTo('drag_out', zelmo.call('drag_out', FILES));
  });
  report('armed', true)
)";

class DragOut : public ::testing::Test {
 protected:
  static constexpr int START_X = 400, START_Y = 300;

  void SetUp() override {
    std::filesystem::path folder = setup.dir / "ドラッグ元 #1";
    std::filesystem::create_directories(folder);
    for (const char* name : {"報告書 2026.xlsx", "a b.txt", "Memo.TXT"}) {
      write_bytes(folder / name, name);
      files.push_back((folder / name).string());
    }
    register_drag_out(
        setup.bridge, setup.ctx, [this]() -> WebWindow* { return window ? &**window : nullptr; },
        record);
    window = std::make_unique<TestWindow>(setup);
    session.on_ui([&] { gtk_window_move(GTK_WINDOW((*window)->widget()), 0, 0); });
    ASSERT_TRUE((*window)->wait_loaded(60)) << setup.log();
    setup_drop_in(setup.ctx, **window, record);
    (*window)->run_script("const FILES = " + json(files).dump() + ";" + DRAG_PAGE_SCRIPT);
    ASSERT_TRUE(setup.reports->wait("armed")) << setup.log();
  }

  // Presses the button over the page and moves a little, so that the page
  // asks for the drag; answers what drag_out answered.
  json press_and_drag() {
    EXPECT_TRUE(session.run_command("xdotool mousemove " + xy(START_X, START_Y) +
                                    " sleep 0.3 mousedown 1 sleep 0.3 mousemove " +
                                    xy(START_X + 10, START_Y + 5) + " sleep 0.2 mousemove " +
                                    xy(START_X + 20, START_Y + 10) + " sleep 0.2"));
    return setup.reports->wait("drag_out").value_or(json("no answer"));
  }

  void release_over(int x, int y) {
    EXPECT_TRUE(
        session.run_command("xdotool" + moves_to(START_X + 20, START_Y + 10, x, y) + " mouseup 1"));
  }

  GuiSession& session = GuiSession::get();
  PageSetup setup;
  // The time a drop may trail the drag's end is shortened: every drop from
  // another program below comes seconds after it.
  DragRecord record{DragTiming{3600, 0.3}};
  std::vector<std::string> files;
  std::unique_ptr<TestWindow> window;
};

TEST_F(DragOut, DroppedBackOnItsOwnWindowIsInner) {
  EXPECT_EQ(press_and_drag(), (json{{"ok", true}, {"value", ""}}));
  release_over(600, 420);
  EXPECT_EQ(setup.reports->wait("qxDropIn"), (json{{"paths", files}, {"inner", true}}))
      << setup.log();
  std::string log = setup.log();
  EXPECT_NE(log.find("[drop_in] 受け付け開始"), std::string::npos) << log;
  EXPECT_NE(log.find("[drag_out] 3 個"), std::string::npos) << log;
  EXPECT_NE(log.find("[drop_in] 3 個（アプリ内）"), std::string::npos) << log;

  // Other programs only understand full paths.
  (*window)->run_script("settleTo('relative', zelmo.call('drag_out', ['報告書.xlsx']))");
  EXPECT_EQ(
      setup.reports->wait("relative"),
      (json{{"ok", true},
            {"value", "外へのドラッグを始められません: 完全なパスではありません: 報告書.xlsx"}}));
}

TEST_F(DragOut, OtherProgramsGetOnlyACopyAndLaterDropsAreForeign) {
  {
    HelperProcess target("drop-target", {{"ZELMO_GUI_AT", "1000,100"}});
    ASSERT_EQ(target.read_line(), "ready");
    EXPECT_EQ(press_and_drag(), (json{{"ok", true}, {"value", ""}}));
    release_over(1100, 200);
    EXPECT_EQ(target.read_line(), "actions copy");
    EXPECT_EQ(target.read_line(), "paths " + json(files).dump());
    EXPECT_EQ(target.wait(), 0);
  }

  // The same files, now dragged in from another program.
  std::string uris;
  for (const std::string& f : files) {
    gchar* uri = g_filename_to_uri(f.c_str(), nullptr, nullptr);
    uris += std::string(uri) + "\n";
    g_free(uri);
  }
  HelperProcess source("drag-source", {{"ZELMO_GUI_AT", "1000,100"}, {"ZELMO_GUI_URIS", uris}});
  ASSERT_EQ(source.read_line(), "ready");
  EXPECT_TRUE(session.run_command("xdotool mousemove 1100 200 sleep 0.3 mousedown 1 sleep 0.3" +
                                  moves_to(1100, 200, START_X, START_Y) + " mouseup 1"));
  EXPECT_EQ(source.read_line(), "done");
  EXPECT_EQ(setup.reports->wait("qxDropIn"), (json{{"paths", files}, {"inner", false}}))
      << setup.log();
  EXPECT_NE(setup.log().find("[drop_in] 3 個\r\n"), std::string::npos) << setup.log();
}

}  // namespace
}  // namespace zelmo::testing
