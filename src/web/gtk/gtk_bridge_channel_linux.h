// The desktop window's end of the bridge: the page posts {id, method, args}
// to a WebKit script message handler, the call runs through the bridge on a
// thread of its own, and its answer record comes back as one line of script
// evaluated in the page (web/protocol.h). Calls into the page travel the same
// way. The window creates, attaches and destroys it on the UI thread;
// run_script() works from any thread.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "common/app_context.h"
#include "web/bridge.h"
#include "web/gtk/gtk_ui_linux.h"

namespace zelmo {

class BridgeChannel {
 public:
  // Registers the message handler on a content manager of its own, which
  // the view must be created with. `ui`, `bridge` and `ctx` must outlive
  // the channel.
  BridgeChannel(GtkUi& ui, const Bridge& bridge, const AppContext& ctx);
  ~BridgeChannel();  // UI thread
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  WebKitUserContentManager* content() const;

  // The view that answers and scripts go to; null once it is gone, after
  // which nothing reaches a page any more. UI thread.
  void set_view(WebKitWebView* view);

  // Stops listening to the page: calls it posts from now on are dropped.
  // UI thread.
  void close();

  // Evaluates one line of script in the page on the UI thread. Returns at
  // once; false when it can no longer be delivered.
  bool run_script(std::string script);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zelmo
