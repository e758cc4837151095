// Files dragged from another program onto the window reach the drop handler
// with their full paths; drags without files, and drags inside the page,
// do not; and the page stays where it is.
#include <gtest/gtest.h>

#include "helper_process.h"
#include "page_fixture.h"
#include "pointer_moves.h"

namespace zelmo::testing {
namespace {

class Drops {
 public:
  void add(std::vector<std::string> paths) {
    std::lock_guard lock(mu_);
    seen_.push_back(std::move(paths));
    cv_.notify_all();
  }
  std::vector<std::vector<std::string>> wait_for_one() {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::seconds(60), [&] { return !seen_.empty(); });
    return seen_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::vector<std::string>> seen_;
};

void drag(GuiSession& session, int from_x, int from_y, int to_x, int to_y) {
  const std::string cmd = drag_command(from_x, from_y, to_x, to_y);
  ASSERT_TRUE(session.run_command(cmd)) << cmd;
}

void drag_from_helper(GuiSession& session, const std::string& uris) {
  HelperProcess source("drag-source", {{"ZELMO_GUI_AT", "1000,100"}, {"ZELMO_GUI_URIS", uris}});
  ASSERT_EQ(source.read_line(), "ready");
  drag(session, 1100, 200, 400, 300);
  EXPECT_EQ(source.read_line(), "done");
  EXPECT_EQ(source.wait(), 0);
}

TEST(FileDrop, OnlyFilesFromOtherProgramsReachTheHandler) {
  GuiSession& session = GuiSession::get();
  PageSetup setup;
  TestWindow window(setup);
  auto drops = std::make_shared<Drops>();
  window->on_drop([drops](std::vector<std::string> paths) { drops->add(std::move(paths)); });
  session.on_ui([&] { gtk_window_move(GTK_WINDOW(window->widget()), 0, 0); });
  ASSERT_TRUE(window->wait_loaded(60)) << setup.log();

  // A drag inside the page that carries a file URI of its own.
  window->run_script(R"(
      const box = document.getElementById('box');
      box.draggable = true;
      box.addEventListener('dragstart', e => e.dataTransfer.setData('text/uri-list', 'file:///tmp/inside.txt'));
      document.addEventListener('dragover', e => e.preventDefault());
      document.addEventListener('drop', e => { e.preventDefault(); report('page drop', e.dataTransfer.types); });
      report('armed', true)
  )");
  ASSERT_TRUE(setup.reports->wait("armed"));
  drag(session, 100, 80, 400, 300);
  EXPECT_TRUE(setup.reports->wait("page drop")) << "the page's own drag was broken";

  drag_from_helper(session, "");  // only text
  drag_from_helper(session,
                   "file:///tmp/a%20b.txt\nfile:///tmp/%E3%82%BC%E3%83%AB%E3%83%A2.txt\n"
                   "https://example.invalid/not-a-file\n");

  // Everything before the file drop has been handled by the time it arrives.
  auto seen = drops->wait_for_one();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"/tmp/a b.txt", "/tmp/ゼルモ.txt"}));

  window->run_script("report('where', location.href)");
  EXPECT_EQ(setup.reports->wait("where"), json(window->page_uri()));
}

}  // namespace
}  // namespace zelmo::testing
