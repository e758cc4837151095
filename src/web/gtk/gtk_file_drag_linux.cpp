#include "web/gtk/gtk_file_drag_linux.h"

namespace zelmo {

namespace {

enum TargetInfo : guint { URIS = 1, TEXT = 2 };

// The mouse button held down now, or 0. The page asks for a drag from its
// own mouse handlers, so no GDK event of the press is at hand any more.
guint held_button(GtkWidget* view) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkWindow* window = gtk_widget_get_window(view);
  if (!pointer || !window) return 0;
  GdkModifierType mask{};
  gdk_device_get_state(pointer, window, nullptr, &mask);
  if (mask & GDK_BUTTON1_MASK) return 1;
  if (mask & GDK_BUTTON2_MASK) return 2;
  if (mask & GDK_BUTTON3_MASK) return 3;
  return 0;
}

}  // namespace

FileDragSource::~FileDragSource() { detach(); }

void FileDragSource::attach(GtkWidget* view) {
  detach();
  view_ = view;
  // WebKit runs its own drags from the same widget; every handler here looks
  // only at the drag it started itself.
  g_signal_connect(view_, "drag-data-get", G_CALLBACK(on_data_get), this);
  g_signal_connect(view_, "drag-end", G_CALLBACK(on_drag_end), this);
  g_signal_connect(view_, "drag-failed", G_CALLBACK(on_drag_failed), this);
}

void FileDragSource::detach() {
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  view_ = nullptr;
  finish();
}

void FileDragSource::start(std::vector<std::string> paths, std::vector<std::string> uris,
                           std::function<void()> on_end) {
  // Without a button held the drag would hang on the pointer until the next
  // click; a second drag of ours cannot run beside the first.
  guint button = view_ && !drag_ && !uris.empty() ? held_button(view_) : 0;
  if (button == 0) {
    if (on_end) on_end();
    return;
  }
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, URIS);
  gtk_target_list_add_text_targets(targets, TEXT);
  // No event: GTK then drags with the default seat's pointer from where it is.
  GdkDragContext* drag = gtk_drag_begin_with_coordinates(
      view_, targets, GDK_ACTION_COPY, static_cast<gint>(button), nullptr, -1, -1);
  gtk_target_list_unref(targets);
  if (!drag) {
    if (on_end) on_end();
    return;
  }
  drag_ = GDK_DRAG_CONTEXT(g_object_ref(drag));
  paths_ = std::move(paths);
  uris_ = std::move(uris);
  on_end_ = std::move(on_end);
}

bool FileDragSource::is_own(GdkDragContext* drop) const {
  // The drop side has a context of its own; both name the same source window
  // (GTK's helper window of this one drag).
  return drag_ && drop &&
         gdk_drag_context_get_source_window(drop) == gdk_drag_context_get_source_window(drag_);
}

void FileDragSource::finish() {
  if (!drag_) return;
  g_object_unref(drag_);
  drag_ = nullptr;
  paths_.clear();
  uris_.clear();
  std::function<void()> on_end = std::move(on_end_);
  on_end_ = nullptr;
  if (!on_end) return;
  try {
    on_end();
  } catch (...) {
    // Unwinding through GTK's C frames would end the program.
    g_warning("zelmo: the end of a drag could not be handled");
  }
}

void FileDragSource::on_data_get(GtkWidget*, GdkDragContext* drag, GtkSelectionData* data,
                                 guint info, guint, gpointer self_ptr) {
  auto* self = static_cast<FileDragSource*>(self_ptr);
  if (drag != self->drag_ || !data) return;
  if (info == URIS) {
    std::vector<gchar*> list;
    for (std::string& u : self->uris_) list.push_back(u.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
  } else if (info == TEXT) {
    std::string text;
    for (const std::string& p : self->paths_) text += (text.empty() ? "" : "\n") + p;
    gtk_selection_data_set_text(data, text.c_str(), static_cast<gint>(text.size()));
  }
}

void FileDragSource::on_drag_end(GtkWidget*, GdkDragContext* drag, gpointer self_ptr) {
  auto* self = static_cast<FileDragSource*>(self_ptr);
  if (drag == self->drag_) self->finish();
}

gboolean FileDragSource::on_drag_failed(GtkWidget*, GdkDragContext* drag, GtkDragResult,
                                        gpointer self_ptr) {
  auto* self = static_cast<FileDragSource*>(self_ptr);
  if (drag == self->drag_) self->finish();
  return FALSE;  // GTK's own animation of a drag that went nowhere
}

}  // namespace zelmo
