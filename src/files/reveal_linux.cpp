// The freedesktop file-manager interface (org.freedesktop.FileManager1,
// offered by Files/Nautilus, Nemo, Caja, Thunar and Dolphin) is the one way
// to ask for a file to be shown selected; without it the file's folder is
// opened with the desktop's default handler for folders.
#include <gio/gio.h>

#include <filesystem>
#include <optional>

#include "common/deadline.h"
#include "common/file_io.h"
#include "files/clipboard.h"
#include "files/reveal.h"
#include "files/shell_open.h"

namespace zelmo {
namespace {

// How long the file manager may take to answer; a desktop without one
// answers at once, a hanging session bus must not hold the caller.
constexpr int SHOW_ITEMS_TIMEOUT_MS = 3000;
constexpr double SHOW_ITEMS_WAIT_SEC = 5.0;

bool show_items(const std::string& uri) {
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!bus) {
    if (err) g_error_free(err);
    return false;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, SHOW_ITEMS_TIMEOUT_MS, nullptr, &err);
  g_object_unref(bus);
  if (!reply) {
    if (err) g_error_free(err);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

std::string reveal_folder(const std::string& folder) { return shell_open(folder); }

std::string reveal_file(const std::string& file) {
  const std::optional<std::string> uri = file_uri(file);
  if (uri) {
    const std::optional<bool> shown =
        run_with_limit<bool>([u = *uri] { return show_items(u); }, SHOW_ITEMS_WAIT_SEC);
    if (shown.value_or(false)) return "";
  }
  return reveal_folder(path_to_utf8(path_from_utf8(file).parent_path()));
}

}  // namespace zelmo
