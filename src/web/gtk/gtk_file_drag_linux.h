// Drags of files out of the web view, started by the program rather than by a
// GTK event: other programs get the files as text/uri-list and may only copy
// them. The desktop window attaches it and starts drags on the UI thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmo {

class FileDragSource {
 public:
  FileDragSource() = default;
  ~FileDragSource();
  FileDragSource(const FileDragSource&) = delete;
  FileDragSource& operator=(const FileDragSource&) = delete;

  // Drags start from `view` (which must stay alive until detach()). Detaching
  // ends a running drag as far as its caller is concerned.
  void attach(GtkWidget* view);
  void detach();

  // Starts dragging `paths` (full paths, with their file URIs in `uris`)
  // with the mouse button the user holds down. `on_end` runs once the drag
  // is over, or at once when it cannot start (no button held, another drag
  // of ours still running, GTK refusing).
  void start(std::vector<std::string> paths, std::vector<std::string> uris,
             std::function<void()> on_end);

  // True when `drop`, as a drop target sees it, is the drag started here.
  bool is_own(GdkDragContext* drop) const;

 private:
  static void on_data_get(GtkWidget*, GdkDragContext* drag, GtkSelectionData* data, guint info,
                          guint, gpointer self);
  static void on_drag_end(GtkWidget*, GdkDragContext* drag, gpointer self);
  static gboolean on_drag_failed(GtkWidget*, GdkDragContext* drag, GtkDragResult, gpointer self);
  void finish();

  GtkWidget* view_ = nullptr;
  GdkDragContext* drag_ = nullptr;  // the running drag, held
  std::vector<std::string> paths_;
  std::vector<std::string> uris_;
  std::function<void()> on_end_;
};

}  // namespace zelmo
