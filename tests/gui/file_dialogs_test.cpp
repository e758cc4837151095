// The native file dialogs, answered by the test in place of a user: they
// start where asked, are modal to the window, match filters regardless of
// case, and hand back what was chosen (nothing when cancelled).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>

#include "page_fixture.h"

namespace zelmo::testing {
namespace {

// The visible file dialog with this title, if one is showing. UI thread.
GtkWidget* find_chooser(const std::string& title) {
  // If several visible dialogs share the title, the last one in GTK's list wins; with no match the
  // answer stays null.
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    // An untitled window gives a null title, so `t` is tested before the comparison below.
    const char* t = gtk_window_get_title(GTK_WINDOW(w));
    if (GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_widget_get_visible(w) && t && title == t) found = w;
  }
  // The caller owns only the list cells, not the windows in them, so the widgets are left alone.
  g_list_free(all);
  return found;
}

// Polls from the test thread, entering the UI thread anew for each look so that GTK can build the
// dialog in between. Answers null after the 30 seconds `eventually` allows by default, which is
// why callers assert the result before using it.
GtkWidget* wait_for_chooser(const std::string& title) {
  GtkWidget* dialog = nullptr;
  eventually([&] {
    GuiSession::get().on_ui([&] { dialog = find_chooser(title); });
    return dialog != nullptr;
  });
  return dialog;
}

// Clicks the dialog's own button for `response`, so the dialog ends the way it does for a user.
void press(GtkWidget* dialog, GtkResponseType response) {
  GuiSession::get().on_ui([&] {
    gtk_button_clicked(
        GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response)));
  });
}

// Takes ownership of a string GTK allocated: copies it, then frees it. Null becomes an empty
// string.
std::string take(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// `window` is built from `setup`, so `setup` must stay declared before it; members are also
// destroyed in reverse order.
class FileDialogs : public ::testing::Test {
 protected:
  GuiSession& session = GuiSession::get();
  PageSetup setup;
  TestWindow window{setup};
};

TEST_F(FileDialogs, SaveStartsWithTheProposalAndAnswersThePath) {
  TempDir folder;
  // The call does not return until the dialog is answered, so it runs on a thread of its own while
  // this one plays the user.
  auto answer = std::async(std::launch::async, [&] {
    return session.ui().save_dialog(folder.path().string(), "報告書.xlsx",
                                    {{"Excel ブック", {"*.xlsx"}}});
  });
  GtkWidget* dialog = wait_for_chooser("保存");
  ASSERT_TRUE(dialog);

  std::string start, name, filter_name;
  // Each flag starts at the value its check rejects, so a dialog without filters fails the test.
  bool modal_to_window = false, matches_upper = false, matches_other = true;
  session.on_ui([&] {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    start = take(gtk_file_chooser_get_current_folder(chooser));
    name = take(gtk_file_chooser_get_current_name(chooser));
    modal_to_window =
        gtk_window_get_modal(GTK_WINDOW(dialog)) &&
        gtk_window_get_transient_for(GTK_WINDOW(dialog)) == GTK_WINDOW(window->widget());
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    if (filters) {
      GtkFileFilter* filter = GTK_FILE_FILTER(filters->data);
      filter_name = gtk_file_filter_get_name(filter);
      GtkFileFilterInfo info{};
      // `contains` tells GTK which fields of `info` are filled in. Against `*.xlsx`, "BOOK.XLSX"
      // differs only in case and must match, while "book.xls" lacks the last letter and must not.
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = "BOOK.XLSX";
      matches_upper = gtk_file_filter_filter(filter, &info);
      info.display_name = "book.xls";
      matches_other = gtk_file_filter_filter(filter, &info);
    }
    // The filters still belong to the chooser, so only the list is freed.
    g_slist_free(filters);
  });
  EXPECT_EQ(start, folder.path().string());
  EXPECT_EQ(name, "報告書.xlsx");
  EXPECT_TRUE(modal_to_window);
  EXPECT_EQ(filter_name, "Excel ブック");
  EXPECT_TRUE(matches_upper);
  EXPECT_FALSE(matches_other);

  press(dialog, GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(answer.get(), std::vector<std::string>{(folder.path() / "報告書.xlsx").string()});
}

TEST_F(FileDialogs, OpenAnswersEveryChosenFileAndCancelAnswersNothing) {
  TempDir folder;
  for (const char* name : {"a.txt", "ゼ.txt"}) write_bytes(folder / name, "x");
  std::vector<std::string> chosen = {(folder / "a.txt").string(), (folder / "ゼ.txt").string()};

  auto answer = std::async(std::launch::async, [&] { return session.ui().open_dialog(true, {}); });
  GtkWidget* dialog = wait_for_chooser("開く");
  ASSERT_TRUE(dialog);
  session.on_ui([&] {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.path().c_str());
  });
  // The folder is read in the background; choosing everything in it only
  // works once it has been, and only in a dialog that allows several files.
  EXPECT_TRUE(eventually([&] {
    // Reset on every try; the wait ends when both files, n == 2, are selected.
    guint n = 0;
    session.on_ui([&] {
      gtk_file_chooser_select_all(GTK_FILE_CHOOSER(dialog));
      GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
      n = g_slist_length(names);
      // Here the caller owns the names as well as the list, so both are freed.
      g_slist_free_full(names, g_free);
    });
    return n == chosen.size();
  }));
  press(dialog, GTK_RESPONSE_ACCEPT);
  auto got = answer.get();
  ASSERT_TRUE(got);
  // The dialog's order is not relied on; `chosen` is already in byte order, "a" coming before "ゼ".
  std::sort(got->begin(), got->end());
  EXPECT_EQ(*got, chosen);

  auto cancelled =
      std::async(std::launch::async, [&] { return session.ui().open_dialog(false, {}); });
  dialog = wait_for_chooser("開く");
  ASSERT_TRUE(dialog);
  press(dialog, GTK_RESPONSE_CANCEL);
  EXPECT_EQ(cancelled.get(), std::nullopt);
}

TEST_F(FileDialogs, FolderStartsAtTheInitialFolderAndAnswersIt) {
  TempDir folder;
  auto answer = std::async(std::launch::async,
                           [&] { return session.ui().folder_dialog(folder.path().string()); });
  GtkWidget* dialog = wait_for_chooser("フォルダを選択");
  ASSERT_TRUE(dialog);
  press(dialog, GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(answer.get(), folder.path().string());
}

TEST_F(FileDialogs, AskedOnTheUiThreadTheyAnswerNothingInsteadOfHanging) {
  // Starts with a value, so an empty result can only come from the call. Were the call to block
  // the UI thread, `on_ui` would end the test program after 120 seconds.
  std::optional<std::string> got = "unchanged";
  session.on_ui([&] { got = session.ui().folder_dialog("/tmp"); });
  EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace zelmo::testing
