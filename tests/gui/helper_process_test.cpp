// Helper processes for the gui tests (this file holds no test cases): how
// they are started, and the roles they play. A helper is this program run
// again with ZELMO_GUI_HELPER set; the role runs before main() and ends the
// process, so it never reaches the test runner.
#include "helper_process.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"
#include "web/gtk/gtk_web_window_linux.h"

extern char** environ;

namespace zelmo::testing {

namespace {

std::string env_or(const char* name, const std::string& fallback = "") {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Another program's window at ZELMO_GUI_AT ("x,y") that lets a drag start on
// it: file URIs from ZELMO_GUI_URIS (one per line), or plain text when there
// are none. Prints "ready" once shown and "done" when the drag ended.
int drag_source() {
  if (!gtk_init_check(nullptr, nullptr)) return 2;
  static std::vector<std::string> uris;
  std::istringstream lines(env_or("ZELMO_GUI_URIS"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) uris.push_back(line);
  int x = 0, y = 0;
  std::sscanf(env_or("ZELMO_GUI_AT", "0,0").c_str(), "%d,%d", &x, &y);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), x, y);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  if (uris.empty()) {
    gtk_target_list_add_text_targets(targets, 0);
  } else {
    gtk_target_list_add_uri_targets(targets, 0);
  }
  gtk_drag_source_set_target_list(box, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(
      box, "drag-data-get",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint) {
        if (uris.empty()) {
          gtk_selection_data_set_text(data, "only some text", -1);
          return;
        }
        std::vector<gchar*> list;
        for (std::string& u : uris) list.push_back(u.data());
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
      }),
      nullptr);
  g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*) {
                     say("done");
                     gtk_main_quit();
                   }),
                   nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*) -> gboolean {
                     say("ready");
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// What drop_target() prints for a drop, then it ends.
void report_drop(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint,
                 guint) {
  const GdkDragAction offered = gdk_drag_context_get_actions(drag);
  const std::pair<GdkDragAction, const char*> names[] = {{GDK_ACTION_COPY, "copy"},
                                                         {GDK_ACTION_MOVE, "move"},
                                                         {GDK_ACTION_LINK, "link"},
                                                         {GDK_ACTION_ASK, "ask"},
                                                         {GDK_ACTION_PRIVATE, "private"}};
  std::string actions;
  for (const auto& [bit, name] : names)
    if (offered & bit) actions += (actions.empty() ? "" : ",") + std::string(name);
  json paths = json::array();
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** u = uris; u && *u; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    paths.push_back(path ? std::string(path) : std::string("not a file: ") + *u);
    g_free(path);
  }
  g_strfreev(uris);
  say("actions " + actions);
  say("paths " + paths.dump());
  // After GTK has answered the drop, so the source sees it finish.
  g_idle_add(
      +[](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// Another program's window at ZELMO_GUI_AT ("x,y") that takes file drops, as
// a file manager would, willing to copy, move or link. Prints "ready" once
// shown, then for the first drop "actions <what the source offered>" and
// "paths <JSON array of the dropped full paths>", and ends.
int drop_target() {
  if (!gtk_init_check(nullptr, nullptr)) return 2;
  int x = 0, y = 0;
  std::sscanf(env_or("ZELMO_GUI_AT", "0,0").c_str(), "%d,%d", &x, &y);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), x, y);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_dest_set(
      box, GTK_DEST_DEFAULT_ALL, nullptr, 0,
      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  gtk_drag_dest_add_uri_targets(box);
  g_signal_connect(box, "drag-data-received", G_CALLBACK(report_drop), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*) -> gboolean {
                     say("ready");
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// Another program holding the clipboard the way Dolphin does: the file URIs
// of ZELMO_GUI_URIS (one per line) as a URI list, with its own cut mark
// ZELMO_GUI_KDE ("1" for a cut, "0" for a copy) beside them. Prints "ready"
// once it owns the clipboard and "lost" when another owner took it, then ends.
int clipboard_owner() {
  if (!gtk_init_check(nullptr, nullptr)) return 2;
  static std::string uri_list, kde_mark = env_or("ZELMO_GUI_KDE", "0");
  std::istringstream lines(env_or("ZELMO_GUI_URIS"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) uri_list += line + "\r\n";
  GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 1},
                              {const_cast<gchar*>("application/x-kde-cutselection"), 0, 2}};
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  const bool owned = gtk_clipboard_set_with_data(
      clipboard, targets, 2,
      +[](GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
        const std::string& bytes = info == 1 ? uri_list : kde_mark;
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                               reinterpret_cast<const guchar*>(bytes.data()),
                               static_cast<gint>(bytes.size()));
      },
      +[](GtkClipboard*, gpointer) {
        say("lost");
        gtk_main_quit();
      },
      nullptr);
  if (!owned) return 3;
  say("ready");
  gtk_main();
  return 0;
}

// One run of a program with the window on ZELMO_GUI_FOLDER (the program
// folder, storage in "webdata") showing ZELMO_GUI_PAGE. With ZELMO_GUI_SET it stores that
// text under "zelmo-test" and, as the program does when its window closes,
// ends with _exit the moment the page confirms; otherwise it prints what is
// stored ("value <json>").
int storage_run() {
  auto ui = GtkUi::create();
  if (!ui) return 2;
  std::filesystem::path folder = env_or("ZELMO_GUI_FOLDER");
  AppContext ctx(folder);
  Bridge bridge;
  const bool writing = std::getenv("ZELMO_GUI_SET") != nullptr;
  bridge.add("report", [](const json& args) -> json {
    say("value " + arg_json(args, 1).dump());
    _exit(0);  // no orderly shutdown, no chance for WebKit to tidy up
  });
  GtkWebWindow window(*ui, bridge, ctx, "ゼルモ", env_or("ZELMO_GUI_PAGE"), 800, 500,
                      folder / "webdata", "");
  std::thread([&] {
    if (!window.wait_loaded(60)) _exit(3);
    if (writing) {
      json text = env_or("ZELMO_GUI_SET");
      window.run_script("localStorage.setItem('zelmo-test', " + text.dump() +
                        "); report('stored', localStorage.getItem('zelmo-test'))");
    } else {
      window.run_script("report('read', localStorage.getItem('zelmo-test'))");
    }
  }).detach();
  ui->run();
  return 4;
}

[[maybe_unused]] const bool helper_ran = [] {
  std::string role = env_or("ZELMO_GUI_HELPER");
  if (role.empty()) return false;
  int code = role == "drag-source"       ? drag_source()
             : role == "drop-target"     ? drop_target()
             : role == "storage-run"     ? storage_run()
             : role == "clipboard-owner" ? clipboard_owner()
                                         : 64;
  std::fflush(nullptr);
  _exit(code);
}();

}  // namespace

HelperProcess::HelperProcess(const std::string& role,
                             const std::map<std::string, std::string>& env) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  entries.push_back("ZELMO_GUI_HELPER=" + role);
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::string exe = "/proc/self/exe";
  char* argv[] = {exe.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  out_ = fds[0];
}

HelperProcess::~HelperProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

std::optional<std::string> HelperProcess::read_line(double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (buffer_.find('\n') == std::string::npos) {
    if (out_ < 0 || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      continue;
    }
    buffer_.append(buf, static_cast<size_t>(n));
  }
  size_t end = buffer_.find('\n');
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  return line;
}

int HelperProcess::wait(double seconds) {
  if (pid_ <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zelmo::testing
