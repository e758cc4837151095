// Showing a file selected goes to the desktop's file manager over the
// session bus: a private dbus-daemon with a stand-in FileManager1 service
// receives the file's URI (its name escaped as every file manager reads it).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "files/reveal.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using namespace std::chrono_literals;

// Has to match the string array and single string that show_items sends: GIO refuses a call whose
// arguments do not fit the registered signature, and on_call would not run.
constexpr char INTERFACE_XML[] =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

// The file manager's bus service, answering on a loop of its own and
// remembering the URIs it was asked to show.
class StandInFileManager {
 public:
  // Registers the object before asking for the name, so a caller that finds the name's owner also
  // finds the object. When the connection fails, ready_ stays false but the loop and its thread
  // still start, so the destructor can stop them unconditionally.
  explicit StandInFileManager(const std::string& address) {
    GError* err = nullptr;
    // GIO delivers an object's calls on the context that was thread-default when it was
    // registered, so context_ is pushed first and popped before the new thread takes it over.
    g_main_context_push_thread_default(context_);
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (bus_) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTERFACE_XML, nullptr);
      static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0],
                                        &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      GVariant* owned = g_dbus_connection_call_sync(
          bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
      ready_ = owned != nullptr;
      if (owned) g_variant_unref(owned);
    }
    if (err) g_error_free(err);
    g_main_context_pop_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    // The answer needs a thread of its own, because reveal_file holds the test's thread until the
    // reply has come.
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }
  // Joins before closing and freeing: on_call uses the mutex and the list from the loop's thread
  // and must have ended before they go.
  ~StandInFileManager() {
    g_main_loop_quit(loop_);
    thread_.join();
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  bool ready() const { return ready_; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto& me = *static_cast<StandInFileManager*>(self);
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(parameters, "(as&s)", &uris, &startup);
    const gchar* uri = nullptr;
    {
      std::lock_guard lock(me.mutex_);
      while (g_variant_iter_next(uris, "&s", &uri)) me.shown_.push_back(uri);
    }
    g_variant_iter_free(uris);
    // Sent only after the URIs are stored, so shown() already holds them when reveal_file returns.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool ready_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

TEST(RevealLinux, AFileIsShownSelectedByTheFileManagerOnTheSessionBus) {
  testing::TempDir dir;
  testing::ChildProcess daemon(
      {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, {});
  const std::optional<std::string> address = daemon.read_line(30s);
  ASSERT_TRUE(address) << daemon.error_output();
  // show_items finds its bus through this variable, so it is set before reveal_file asks GIO for
  // the session bus.
  testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", *address);
  StandInFileManager manager(*address);
  ASSERT_TRUE(manager.ready());

  // The space, the "#" and the Japanese letters all need escaping; a bare "#" would start a URI
  // fragment and cut the name short.
  const std::filesystem::path file = dir / "報告 #1.txt";
  testing::write_bytes(file, "x");
  EXPECT_EQ(reveal_file(path_to_utf8(file)), "");
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  // The empty answer alone does not prove a selection, since the folder fallback can give it too;
  // exactly one recorded URI does.
  EXPECT_EQ(manager.shown(), std::vector<std::string>{uri});
  g_free(uri);
}

}  // namespace
}  // namespace zelmo
