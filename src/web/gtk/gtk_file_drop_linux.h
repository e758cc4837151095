// Hands over the full paths of files other programs drop on the web view,
// and of the program's own file drags dropped back on it, while WebKit still
// handles every drag for the page. The desktop window
// attaches and detaches it on the UI thread; the handler runs there too.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmo {

class FileDropWatch {
 public:
  using Handler = std::function<void(std::vector<std::string>)>;

  FileDropWatch() = default;
  ~FileDropWatch();
  FileDropWatch(const FileDropWatch&) = delete;
  FileDropWatch& operator=(const FileDropWatch&) = delete;

  // Starts watching `view` (which must stay alive until detach()).
  void attach(GtkWidget* view);
  void detach();
  void set_handler(Handler handler) { handler_ = std::move(handler); }
  // Tells which drags started in this program are file drags of its own
  // (handed over like any other) rather than the page's HTML drags.
  void set_own_drag(std::function<bool(GdkDragContext*)> is_own) { is_own_ = std::move(is_own); }

 private:
  static void on_data(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint,
                      guint, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint, gpointer self);
  void forget();

  GtkWidget* view_ = nullptr;
  Handler handler_;
  std::function<bool(GdkDragContext*)> is_own_;
  // WebKit asks for the drag's data while the pointer moves over the view and
  // reuses it at the drop, so the paths are kept from the first answer until
  // the drop. The drag is held so its address cannot be reused by another.
  GdkDragContext* drag_ = nullptr;
  std::vector<std::string> paths_;
};

// The local paths among the URIs of a text/uri-list, as text (names that are
// not UTF-8 with their stand-in characters); other URIs are skipped.
std::vector<std::string> paths_from_uris(char** uris);

}  // namespace zelmo
