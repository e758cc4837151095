// The window layer: what the program needs of the window that shows the page,
// whichever way the page is shown (a desktop window with an embedded web view,
// or the loopback server that a browser talks to). Creating the window and
// running its event loop belong to each implementation; these are the
// operations the rest of the program uses.
// Every operation may be called from any thread unless it says otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmo {

struct FileFilter {
  std::string name;                   // "Excel ブック"
  std::vector<std::string> patterns;  // {"*.xlsx"}
};

class WebWindow {
 public:
  virtual ~WebWindow() = default;

  // Evaluates one line of script in the page. Returns at once; the script
  // runs on the window's thread. False when it could not be delivered.
  virtual bool eval(const std::string& script) = 0;

  // Waits until the page has loaded, at most `seconds`. False on time-out.
  virtual bool wait_loaded(double seconds) = 0;

  // Files dropped on the window, with their full paths. Set once the program
  // is ready for them; drops before that are not handed over. The handler
  // runs on the window's thread. Drags that the page runs inside itself never
  // reach it; a drag started by begin_drag() and dropped here does.
  // False when nothing can ever be dropped here (a page shown in a browser).
  virtual bool on_drop(std::function<void(std::vector<std::string>)> handler) = 0;

  // Starts a drag of files (full paths) out of the window, offering only a
  // copy, while the user holds the mouse button down over it. Posts to the
  // window's thread without waiting: answers "" once posted, or why it could
  // not be. `on_end` then runs on the window's thread when the drag ends in
  // any way (dropped, cancelled, or it could not start after all); it never
  // runs when an error is answered.
  virtual std::string begin_drag(const std::vector<std::string>& paths,
                                 std::function<void()> on_end) = 0;

  // Posts work to the window's thread without waiting. False when there is
  // no such thread (no display), in which case `fn` does not run.
  virtual bool post(std::function<void()> fn) = 0;

  // Native dialogs owned by the window; they block the calling thread (never
  // the window's thread) until the user answers. Nothing when cancelled or
  // when no dialog can be shown.
  virtual std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> folder_dialog(const std::string& initial) = 0;

  // Restores a minimised window and brings it to the front. Answers "" or the
  // failure's text.
  virtual std::string bring_front() = 0;
};

}  // namespace zelmo
