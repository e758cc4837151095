// The gui tests' shared desktop: a private Xvfb server and one GTK UI thread
// for the whole test program (GTK can be initialised only once per
// process). Started before the first test, ended after the last; tests call
// into the UI thread through on_ui().
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "web/gtk/gtk_ui_linux.h"

namespace zelmo::testing {

class GuiSession {
 public:
  // The running session; the test program fails at start-up without one.
  static GuiSession& get();

  GtkUi& ui() { return *ui_; }
  const std::string& display() const { return display_; }

  // Runs `fn` on the UI thread and waits for it (with a generous limit,
  // failing the test when it is exceeded).
  void on_ui(const std::function<void()>& fn);

  // Runs a command line with the session's display, answers its standard
  // output (trailing newline removed) or nothing when it fails.
  std::optional<std::string> run_command(const std::string& command_line);

 private:
  friend class GuiEnvironment;
  GtkUi* ui_ = nullptr;
  std::string display_;
};

// Polls `condition` (on the calling thread) until it holds or `seconds` pass;
// answers whether it held. For states that no callback announces.
bool eventually(const std::function<bool()>& condition, double seconds = 30.0);

}  // namespace zelmo::testing
