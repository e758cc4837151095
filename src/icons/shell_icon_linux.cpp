// Icons from the desktop's icon theme: the GIO content type of the item (or of
// a made-up name for a type icon) gives its themed icon, a private
// GtkIconTheme finds the picture at the wanted side, and GdkPixbuf loads it.
// The private theme has no screen, so it reads no display settings and works
// without a display and off the GTK thread; the extraction lock keeps it to
// one caller at a time, which is all it needs since nothing else touches it.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "common/text.h"
#include "icons/icon_pixels.h"
#include "icons/shell_icon.h"

namespace zelmo {

namespace {

// Owning pointers for GLib objects and strings.
struct GObjectUnref {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// The theme the list's icons come from: the desktop's standard full-colour
// theme, with hicolor behind it as every theme has.
GtkIconTheme* icon_theme() {
  // Made once under the extraction lock and kept for the life of the program.
  static GtkIconTheme* theme = [] {
    GtkIconTheme* t = gtk_icon_theme_new();
    gtk_icon_theme_set_custom_theme(t, "Adwaita");
    return t;
  }();
  return theme;
}

// Names the desktop marks as links, whatever their content.
bool shows_link_arrow(const std::string& path) {
  const std::string lower = ascii_lower(path);
  for (const char* ext : {".lnk", ".url", ".pif", ".desktop"})
    if (lower.size() >= std::strlen(ext) && lower.ends_with(ext)) return true;
  return false;
}

struct ItemType {
  std::string content_type;
  bool link = false;
};

ItemType item_type(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  const char* attrs =
      G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_STANDARD_IS_SYMLINK;
  GError* raw = nullptr;
  // A link shows what it points to; a dangling one shows itself.
  GObjectPtr<GFileInfo> info(
      g_file_query_info(file.get(), attrs, G_FILE_QUERY_INFO_NONE, nullptr, &raw));
  if (!info) {
    GErrorPtr first(raw);
    raw = nullptr;
    info.reset(
        g_file_query_info(file.get(), attrs, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &raw));
    GErrorPtr second(raw);
    if (!info) throw IconError(second ? second->message : "種類が分かりません");
  }
  ItemType t;
  const char* type = g_file_info_get_content_type(info.get());
  t.content_type = type ? type : "application/octet-stream";
  t.link = g_file_info_get_is_symlink(info.get()) || shows_link_arrow(path);
  return t;
}

std::string type_of_name(const std::string& name, std::uint32_t attributes) {
  if (attributes & ICON_ATTRIBUTE_DIRECTORY) return "inode/directory";
  gboolean uncertain = FALSE;
  GCharPtr type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  return type ? type.get() : "application/octet-stream";
}

// The theme's picture for the content type, else for its generic kind, else
// the plainest document icons.
GObjectPtr<GdkPixbuf> load_icon(const std::string& content_type, int size) {
  GtkIconTheme* theme = icon_theme();
  const auto flags = GTK_ICON_LOOKUP_FORCE_SIZE;
  std::string last_error = "アイコンがありません: " + content_type;
  auto load = [&](GtkIconInfo* raw_info) -> GObjectPtr<GdkPixbuf> {
    GObjectPtr<GtkIconInfo> info(raw_info);
    if (!info) return nullptr;
    GError* raw = nullptr;
    GObjectPtr<GdkPixbuf> pixbuf(gtk_icon_info_load_icon(info.get(), &raw));
    GErrorPtr error(raw);
    if (error) last_error = error->message;
    return pixbuf;
  };
  GObjectPtr<GIcon> icon(g_content_type_get_icon(content_type.c_str()));
  if (icon) {
    if (auto pixbuf = load(gtk_icon_theme_lookup_by_gicon(theme, icon.get(), size, flags)))
      return pixbuf;
  }
  GCharPtr generic(g_content_type_get_generic_icon_name(content_type.c_str()));
  for (const char* name : {generic ? generic.get() : "", "text-x-generic",
                           "application-octet-stream", "application-x-generic"}) {
    if (!*name) continue;
    if (auto pixbuf = load(gtk_icon_theme_lookup_icon(theme, name, size, flags))) return pixbuf;
  }
  throw IconError(last_error);
}

// The pixbuf as tightly packed RGBA rows of `size` pixels.
std::string rgba_pixels(GdkPixbuf* loaded, int size) {
  GObjectPtr<GdkPixbuf> square;
  GdkPixbuf* pixbuf = loaded;
  const int w = gdk_pixbuf_get_width(loaded), h = gdk_pixbuf_get_height(loaded);
  if (w <= 0 || h <= 0) throw IconError("アイコンの大きさが扱えません");
  if (w != size || h != size) {
    // Fitted into the square with its proportions kept, centred on
    // transparency: a wide or tall icon must not come out stretched.
    const double k = std::min(static_cast<double>(size) / w, static_cast<double>(size) / h);
    const int fw = std::clamp(static_cast<int>(std::lround(w * k)), 1, size);
    const int fh = std::clamp(static_cast<int>(std::lround(h * k)), 1, size);
    GObjectPtr<GdkPixbuf> fitted(gdk_pixbuf_scale_simple(loaded, fw, fh, GDK_INTERP_BILINEAR));
    if (!fitted) throw IconError("アイコンを縮められません");
    GObjectPtr<GdkPixbuf> fitted_alpha(gdk_pixbuf_add_alpha(fitted.get(), FALSE, 0, 0, 0));
    square.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
    if (!fitted_alpha || !square) throw IconError("アイコンを縮められません");
    gdk_pixbuf_fill(square.get(), 0x00000000);
    gdk_pixbuf_copy_area(fitted_alpha.get(), 0, 0, fw, fh, square.get(), (size - fw) / 2,
                         (size - fh) / 2);
    pixbuf = square.get();
  }
  GObjectPtr<GdkPixbuf> with_alpha(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  if (!with_alpha || gdk_pixbuf_get_bits_per_sample(with_alpha.get()) != 8 ||
      gdk_pixbuf_get_n_channels(with_alpha.get()) != 4)
    throw IconError("アイコンの画素が読めません");
  const int width = gdk_pixbuf_get_width(with_alpha.get());
  const int height = gdk_pixbuf_get_height(with_alpha.get());
  if (!icon_size_ok(width, height)) throw IconError("アイコンの大きさが扱えません");
  const int stride = gdk_pixbuf_get_rowstride(with_alpha.get());
  const guchar* bytes = gdk_pixbuf_read_pixels(with_alpha.get());
  std::string rgba;
  rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    rgba.append(reinterpret_cast<const char*>(bytes) + static_cast<std::ptrdiff_t>(y) * stride,
                static_cast<std::size_t>(width) * 4);
  return rgba;
}

}  // namespace

std::string extract_shell_icon(const std::string& path, std::optional<std::uint32_t> attributes,
                               int size) {
  const ItemType type =
      attributes ? ItemType{type_of_name(path, *attributes), false} : item_type(path);
  GObjectPtr<GdkPixbuf> pixbuf = load_icon(type.content_type, size);
  std::string rgba = rgba_pixels(pixbuf.get(), size);
  if (type.link)
    draw_link_arrow(rgba, static_cast<std::size_t>(size), static_cast<std::size_t>(size));
  std::string answer =
      icon_answer(static_cast<std::size_t>(size), static_cast<std::size_t>(size), rgba);
  if (answer.empty()) throw IconError("画像を作れません");
  return answer;
}

}  // namespace zelmo
