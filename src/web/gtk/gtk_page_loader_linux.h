// Keeps the program's page in the desktop window's view: loads it, counts it
// as loaded once its document is complete, loads it afresh after its process
// died (a few times), and keeps the view on it: web links go to the system
// browser, every other navigation and every new window is refused, and files
// dropped on the page never make the view open them.
// Created, attached and detached on the UI thread; wait_loaded() and
// on_external_link() work from any thread.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "common/app_context.h"
#include "web/gtk/gtk_ui_linux.h"

namespace zelmo {

class PageLoader {
 public:
  // `page_uri` is the page's file URL; empty when it could not be made, in
  // which case nothing is loaded. `ui` and `ctx` must outlive the loader.
  PageLoader(GtkUi& ui, const AppContext& ctx, std::string page_uri);
  ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  // Watches `view`, whose scripts come from `content`. UI thread.
  void attach(WebKitWebView* view, WebKitUserContentManager* content);
  // Starts loading the page. UI thread.
  void load();
  // The view is gone: stops watching it and wakes every wait_loaded().
  // UI thread.
  void detach();

  // Waits until the page has loaded, at most `seconds`; false when it has
  // not. On the UI thread it answers at once, since the load finishes there.
  bool wait_loaded(double seconds);

  // Where web links go instead of the system browser.
  void on_external_link(std::function<void(const std::string& uri)> handler);

  const std::string& page_uri() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zelmo
