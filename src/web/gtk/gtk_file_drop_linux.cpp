#include "web/gtk/gtk_file_drop_linux.h"

#include "common/os_names.h"

namespace zelmo {

std::vector<std::string> paths_from_uris(char** uris) {
  std::vector<std::string> paths;
  for (char** u = uris; u && *u; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);  // null for non-file URIs
    if (!path) continue;
    paths.push_back(os_name_to_text(path));
    g_free(path);
  }
  return paths;
}

FileDropWatch::~FileDropWatch() { detach(); }

void FileDropWatch::attach(GtkWidget* view) {
  detach();
  view_ = view;
  // Connected before WebKit's own handlers (which run after the default
  // ones); ours never claim the signal, so WebKit still sees every event.
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
}

void FileDropWatch::detach() {
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  view_ = nullptr;
  forget();
}

void FileDropWatch::forget() {
  if (drag_) g_object_unref(drag_);
  drag_ = nullptr;
  paths_.clear();
}

void FileDropWatch::on_data(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data,
                            guint, guint, gpointer self_ptr) {
  auto* self = static_cast<FileDropWatch*>(self_ptr);
  if (!data) return;
  // A drag that started inside the page is the page's own business, even
  // when it carries file URIs; only the program's file drags come through.
  if (gtk_drag_get_source_widget(drag) && !(self->is_own_ && self->is_own_(drag))) return;
  if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string("text/uri-list")) return;
  if (gtk_selection_data_get_length(data) < 0) return;
  gchar** uris = gtk_selection_data_get_uris(data);
  std::vector<std::string> paths = paths_from_uris(uris);
  g_strfreev(uris);
  self->forget();
  self->drag_ = GDK_DRAG_CONTEXT(g_object_ref(drag));
  self->paths_ = std::move(paths);
}

gboolean FileDropWatch::on_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint,
                                gpointer self_ptr) {
  auto* self = static_cast<FileDropWatch*>(self_ptr);
  if (self->drag_ == drag && !self->paths_.empty() && self->handler_) {
    std::vector<std::string> paths = std::move(self->paths_);
    self->forget();
    try {
      self->handler_(std::move(paths));
    } catch (...) {
      // Unwinding through GTK's C frames would end the program.
      g_warning("zelmo: the drop handler failed");
    }
  } else if (self->drag_ == drag) {
    self->forget();
  }
  return FALSE;
}

}  // namespace zelmo
