// The window never leaves its page: web links go to the browser (here a
// recorder standing in for it), other addresses are refused, and the page
// keeps working afterwards.
#include <gtest/gtest.h>

#include <set>

#include "page_fixture.h"

namespace zelmo::testing {
namespace {

// Carries link addresses from the window's callback to the waiting test. Addresses are kept in a
// set and never removed, so a repeat adds nothing and a wait for one already seen returns at once;
// each step therefore needs an address of its own.
class LinkRecorder {
 public:
  void add(const std::string& uri) {
    std::lock_guard lock(mu_);
    seen_.insert(uri);
    cv_.notify_all();
  }
  bool wait(const std::string& uri) {
    std::unique_lock lock(mu_);
    // The predicate is checked before sleeping, so a link that arrived before this call is not
    // missed. Gives false after 60 seconds without it.
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return seen_.count(uri) > 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::set<std::string> seen_;
};

TEST(Navigation, WebLinksGoToTheBrowserAndThePageStays) {
  PageSetup setup;
  TestWindow window(setup);
  auto links = std::make_shared<LinkRecorder>();
  // The callback holds its own shared_ptr: the local `links` is destroyed before `window`, which
  // was declared earlier.
  GuiSession::get().on_ui(
      [&] { window->on_external_link([links](const std::string& uri) { links->add(uri); }); });
  ASSERT_TRUE(window->wait_loaded(60)) << setup.log();

  struct Case {
    const char* script;
    const char* uri;
  };
  const Case cases[] = {
      {"location.href = 'https://example.invalid/by-script'", "https://example.invalid/by-script"},
      {"document.getElementById('web').click()", "https://example.invalid/from-link"},
      {"document.getElementById('blank').click()", "https://example.invalid/new-tab"},
      {"window.open('http://example.invalid/popup')", "http://example.invalid/popup"},
  };
  // One window serves all cases in turn, so the clicks after the first case also need the page's
  // elements to be still there.
  for (const Case& c : cases) {
    ASSERT_TRUE(window->run_script(c.script));
    EXPECT_TRUE(links->wait(c.uri)) << c.script;
  }
  // `report` is defined by the test page, so had another document replaced it, the wait would run
  // out and return no value.
  window->run_script("report('where', location.href)");
  EXPECT_EQ(setup.reports->wait("where"), json(window->page_uri()));
}

TEST(Navigation, OtherAddressesAreRefused) {
  PageSetup setup;
  TestWindow window(setup);
  auto links = std::make_shared<LinkRecorder>();
  GuiSession::get().on_ui(
      [&] { window->on_external_link([links](const std::string& uri) { links->add(uri); }); });
  ASSERT_TRUE(window->wait_loaded(60)) << setup.log();

  // Each refusal is followed by a web link, whose arrival shows the refused
  // navigation has been decided too.
  const char* refused[] = {
      "document.getElementById('local').click()",  // another page beside ours
      "location.href = 'file:///etc/hostname'",
      "location.href = 'data:text/html,<p>elsewhere</p>'",
  };
  int n = 0;
  for (const char* script : refused) {
    // Numbered after-0, after-1, after-2, because the recorder would accept a reused marker from
    // an earlier round.
    std::string marker = "https://example.invalid/after-" + std::to_string(n++);
    ASSERT_TRUE(window->run_script(script));
    ASSERT_TRUE(window->run_script("setTimeout(() => { location.href = '" + marker + "'; }, 0)"));
    EXPECT_TRUE(links->wait(marker)) << script;
  }
  window->run_script("report('where', location.href)");
  EXPECT_EQ(setup.reports->wait("where"), json(window->page_uri()));
  std::string uri;
  // The view is a GTK widget, so its address is read on the UI thread, as a second check beside
  // the script's own answer.
  GuiSession::get().on_ui([&] { uri = webkit_web_view_get_uri(window->view()); });
  EXPECT_EQ(uri, window->page_uri());
  EXPECT_NE(setup.log().find("[window] ページからの移動を断りました"), std::string::npos)
      << setup.log();
}

}  // namespace
}  // namespace zelmo::testing
