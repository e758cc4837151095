// The window layer: what the program needs of the window that shows the page,
// whichever way the page is shown (a desktop window with an embedded web view,
// or the loopback server that a browser talks to). Creating the window and
// running its event loop belong to each implementation; these are the
// operations the rest of the program uses.
// Every operation may be called from any thread unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace zelmo {

// Colours of the window's title bar as the desktop window manager of Windows
// takes them: 0x00BBGGRR (red in the low byte). TITLE_COLOR_DEFAULT in both
// gives back the system's own colours.
inline constexpr std::uint32_t TITLE_COLOR_DEFAULT = 0xFFFFFFFF;
struct TitlePaint {
  std::uint32_t caption = TITLE_COLOR_DEFAULT;
  std::uint32_t text = TITLE_COLOR_DEFAULT;
  bool operator==(const TitlePaint&) const = default;
};

struct FileFilter {
  std::string name;                   // "Excel ブック"
  std::vector<std::string> patterns;  // {"*.xlsx"}
};

class WebWindow {
 public:
  virtual ~WebWindow() = default;

  // Calls the page's function `name` with the JSON arguments `args` (an
  // array). Returns at once; the call reaches the page later, in the order
  // of these calls. False when it could not be delivered.
  virtual bool call_page(const std::string& name, const json& args) = 0;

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

  // Restores a minimised window and brings it to the front. Answers "" or the
  // failure's text.
  virtual std::string bring_front() = 0;

  // Paints the title bar in `paint`'s colours, later, on the window's thread.
  // Nothing happens where there is no title bar (a page in a browser) or once
  // the window is gone. Answers "" or why the painting could not be asked for.
  virtual std::string paint_title(const TitlePaint& paint) = 0;
};

}  // namespace zelmo
