// The page's local storage lives in the window's storage folder: a later
// window on the same folder sees it, a window on another folder does not.
#include <gtest/gtest.h>

#include "helper_process.h"
#include "page_fixture.h"

namespace zelmo::testing {
namespace {

json read_item(PageSetup& setup, const std::filesystem::path& storage, const std::string& label) {
  TestWindow window(setup, "ゼルモ", storage);
  EXPECT_TRUE(window->wait_loaded(60)) << setup.log();
  window->run_script("report('" + label + "', localStorage.getItem('zelmo-test'))");
  return setup.reports->wait(label).value_or("no report");
}

TEST(LocalStorage, SurvivesTheWindowInItsOwnFolderOnly) {
  PageSetup setup;
  TempDir storage, other;
  {
    TestWindow first(setup, "ゼルモ", storage.path());
    ASSERT_TRUE(first->wait_loaded(60)) << setup.log();
    first->run_script(
        "localStorage.setItem('zelmo-test', 'ゼルモ-1'); report('stored', "
        "localStorage.getItem('zelmo-test'))");
    ASSERT_EQ(setup.reports->wait("stored"), json("ゼルモ-1"));
  }
  EXPECT_EQ(read_item(setup, storage.path(), "same folder"), json("ゼルモ-1"));
  EXPECT_EQ(read_item(setup, other.path(), "other folder"), json(nullptr));
}

// The program ends its process the moment its window closes; what the page
// stored just before must still be there at the next start.
TEST(LocalStorage, SurvivesAProgramThatEndsAbruptly) {
  PageSetup setup;
  std::string folder = setup.dir.path().string();
  for (const char* text : {"ゼルモ-1", "ゼルモ-2"}) {
    HelperProcess writer("storage-run", {{"ZELMO_GUI_FOLDER", folder},
                                         {"ZELMO_GUI_PAGE", setup.page().string()},
                                         {"ZELMO_GUI_SET", text}});
    ASSERT_TRUE(writer.started());
    EXPECT_EQ(writer.read_line(), "value " + json(text).dump());
    EXPECT_EQ(writer.wait(), 0);

    HelperProcess reader("storage-run",
                         {{"ZELMO_GUI_FOLDER", folder}, {"ZELMO_GUI_PAGE", setup.page().string()}});
    EXPECT_EQ(reader.read_line(), "value " + json(text).dump()) << text;
    EXPECT_EQ(reader.wait(), 0);
  }
}

}  // namespace
}  // namespace zelmo::testing
