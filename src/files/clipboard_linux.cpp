// Files on the desktop's CLIPBOARD selection through GTK, offered the way
// Files/Nautilus, Thunar and Dolphin offer them, so each pastes what we copy
// and we paste what each of them copies or cuts.
#include <gtk/gtk.h>

#include <stdexcept>

#include "files/clipboard.h"

namespace zelmo {
namespace {

constexpr char GNOME_TARGET[] = "x-special/gnome-copied-files";
constexpr char URI_TARGET[] = "text/uri-list";
constexpr char KDE_TARGET[] = "application/x-kde-cutselection";

enum Offer : guint { OFFER_GNOME = 1, OFFER_URIS, OFFER_KDE, OFFER_TEXT };

// The texts we offer while we own the clipboard, built once when the files
// are placed. Touched on the window's thread only; never freed, since the
// process ends without running destructors.
struct Offered {
  std::string gnome, uris, kde, text;
  bool own = false;  // true from placing until another owner takes over
};

Offered& offered() {
  static Offered* o = new Offered;
  return *o;
}

GtkClipboard* system_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) throw std::runtime_error("画面がないため、この操作はできません");
  return gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
}

void answer_request(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
  const Offered& o = offered();
  const std::string* bytes = nullptr;
  switch (info) {
    case OFFER_GNOME:
      bytes = &o.gnome;
      break;
    case OFFER_URIS:
      bytes = &o.uris;
      break;
    case OFFER_KDE:
      bytes = &o.kde;
      break;
    default:
      // GTK converts to whichever text form was asked for.
      gtk_selection_data_set_text(data, o.text.c_str(), static_cast<gint>(o.text.size()));
      return;
  }
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(bytes->data()),
                         static_cast<gint>(bytes->size()));
}

void ownership_lost(GtkClipboard*, gpointer) { offered().own = false; }

bool offers(const GdkAtom* targets, gint n, const char* name) {
  const GdkAtom wanted = gdk_atom_intern_static_string(name);
  for (gint i = 0; i < n; ++i)
    if (targets[i] == wanted) return true;
  return false;
}

// The bytes the owner gives for `target`; nothing when it gives none.
std::optional<std::string> read_target(GtkClipboard* clipboard, const char* target) {
  GtkSelectionData* data =
      gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string(target));
  if (!data) return std::nullopt;
  std::optional<std::string> out;
  const gint length = gtk_selection_data_get_length(data);
  if (length >= 0) {
    const guchar* bytes = gtk_selection_data_get_data(data);
    out.emplace(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  }
  gtk_selection_data_free(data);
  return out;
}

}  // namespace

void clipboard_put_files(const std::vector<std::string>& paths, std::string_view mode) {
  for (const std::string& p : paths)
    if (!file_uri(p)) throw std::runtime_error("フルパスではありません: " + p);
  GtkClipboard* clipboard = system_clipboard();

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(list, gdk_atom_intern_static_string(GNOME_TARGET), 0, OFFER_GNOME);
  gtk_target_list_add(list, gdk_atom_intern_static_string(URI_TARGET), 0, OFFER_URIS);
  gtk_target_list_add(list, gdk_atom_intern_static_string(KDE_TARGET), 0, OFFER_KDE);
  gtk_target_list_add_text_targets(list, OFFER_TEXT);
  gint n = 0;
  GtkTargetEntry* entries = gtk_target_table_new_from_list(list, &n);
  gtk_target_list_unref(list);

  // Taking the clipboard drops what we offered before (ownership_lost runs
  // for it), so the new texts go in first and the flag is set after.
  Offered& o = offered();
  o.gnome = gnome_copied_files_text(paths, mode);
  o.uris = uri_list_text(paths);
  o.kde = kde_cut_selection_text(mode);
  o.text = paths_text(paths);
  const bool placed =
      gtk_clipboard_set_with_data(clipboard, entries, n, answer_request, ownership_lost, nullptr);
  gtk_target_table_free(entries, n);
  if (!placed)
    throw std::runtime_error("クリップボードを使えません（ほかのプログラムが使用中です）");
  o.own = true;
  // A clipboard keeper (the desktop's clipboard manager) may take every
  // format over when we exit; without one the files go with us, as on any
  // X desktop.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

ClipFiles clipboard_get_files() {
  GtkClipboard* clipboard = system_clipboard();
  GdkAtom* targets = nullptr;
  gint n = 0;
  // No owner, or one that offers nothing: no files.
  if (!gtk_clipboard_wait_for_targets(clipboard, &targets, &n)) return {};
  const bool gnome = offers(targets, n, GNOME_TARGET);
  const bool uris = offers(targets, n, URI_TARGET);
  const bool kde = offers(targets, n, KDE_TARGET);
  g_free(targets);

  // Files/Nautilus, Nemo and Thunar say cut or copy here; Dolphin marks a cut
  // in its own format beside the URI list.
  if (gnome)
    if (std::optional<std::string> text = read_target(clipboard, GNOME_TARGET))
      if (std::optional<ClipFiles> files = clip_from_gnome_copied_files(*text)) return *files;
  if (uris)
    if (std::optional<std::string> text = read_target(clipboard, URI_TARGET)) {
      std::optional<std::string> cut = kde ? read_target(clipboard, KDE_TARGET) : std::nullopt;
      return clip_from_uri_list(*text, cut);
    }
  return {};
}

void clipboard_clear() {
  // Releasing the selection alone would only clear what we own, and some
  // clipboard managers put their last entry back on an empty clipboard, which
  // could be the very files just moved. An empty text leaves nothing to paste.
  gtk_clipboard_set_text(system_clipboard(), "", 0);
}

void clipboard_keep_at_exit() noexcept {
  if (!offered().own) return;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  gtk_clipboard_store(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD));
}

}  // namespace zelmo
