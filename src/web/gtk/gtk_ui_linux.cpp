#include "web/gtk/gtk_ui_linux.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "common/deadline.h"

namespace zelmo {

struct GtkUi::Loop {
  mutable std::mutex mu;
  bool quitting = false;
  GMainLoop* main = nullptr;
  std::thread::id thread = std::this_thread::get_id();
};

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  try {
    (*static_cast<Task*>(data))();
  } catch (const std::exception& e) {
    // Unwinding through GLib's C frames would end the process.
    g_warning("zelmo: posted work failed: %s", e.what());
  } catch (...) {
    g_warning("zelmo: posted work failed");
  }
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<Task*>(data); }

// Always queues, unlike g_main_context_invoke, which runs the work right
// away on a caller that can take the context (the loop's own thread, or any
// thread before the loop starts): work meant for the window would then run
// on a worker, or re-enter the handler that posted it.
void queue(Task task) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, new Task(std::move(task)), free_task);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace

GtkUi::GtkUi(std::shared_ptr<Loop> loop) : loop_(std::move(loop)) {}

std::unique_ptr<GtkUi> GtkUi::create() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  auto loop = std::make_shared<Loop>();
  loop->main = g_main_loop_new(nullptr, FALSE);
  return std::unique_ptr<GtkUi>(new GtkUi(std::move(loop)));
}

GtkUi::~GtkUi() {
  quit();
  std::lock_guard lock(loop_->mu);
  g_main_loop_unref(loop_->main);
  loop_->main = nullptr;
}

void GtkUi::run() {
  {
    std::lock_guard lock(loop_->mu);
    if (loop_->quitting) return;
    loop_->thread = std::this_thread::get_id();
  }
  g_main_loop_run(loop_->main);
}

void GtkUi::quit() {
  std::lock_guard lock(loop_->mu);
  if (loop_->quitting || !loop_->main) return;
  loop_->quitting = true;
  g_main_loop_quit(loop_->main);
  // A quit that lands between run()'s check and the loop starting would be
  // lost; this queued one ends the loop as soon as it turns.
  GMainLoop* main = g_main_loop_ref(loop_->main);
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(
      source,
      [](gpointer m) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(m));
        return G_SOURCE_REMOVE;
      },
      main, [](gpointer m) { g_main_loop_unref(static_cast<GMainLoop*>(m)); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

bool GtkUi::post(std::function<void()> fn) {
  std::lock_guard lock(loop_->mu);
  if (loop_->quitting) return false;
  queue(std::move(fn));
  return true;
}

bool GtkUi::on_ui_thread() const {
  std::lock_guard lock(loop_->mu);
  return loop_->thread == std::this_thread::get_id();
}

bool GtkUi::run_on_ui(const std::function<void()>& fn, double seconds) {
  if (on_ui_thread()) {
    fn();
    return true;
  }
  const Starter on_loop = [this](std::function<void()> task) { return post(std::move(task)); };
  return wait_with_limit<bool>(
             on_loop,
             [fn] {
               fn();
               return true;
             },
             std::chrono::duration<double>(seconds))
      .done();
}

void GtkUi::set_dialog_parent(GtkWindow* parent) { dialog_parent_ = parent; }

FileDialogAnswer GtkUi::ask(FileDialogRequest request) {
  if (on_ui_thread()) {
    // Waiting here would stop the very loop that has to show the dialog.
    g_warning("zelmo: a file dialog was asked for on the UI thread");
    return std::nullopt;
  }
  struct Reply {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    FileDialogAnswer answer;
  };
  auto reply = std::make_shared<Reply>();
  bool posted = post([this, request = std::move(request), reply] {
    show_file_dialog(request, dialog_parent_, [reply](FileDialogAnswer answer) {
      std::lock_guard lock(reply->mu);
      reply->answer = std::move(answer);
      reply->done = true;
      reply->cv.notify_all();
    });
  });
  if (!posted) return std::nullopt;

  // The user may take as long as they like; only the loop ending (the
  // program closing) gives up on the answer.
  std::unique_lock lock(reply->mu);
  while (!reply->cv.wait_for(lock, std::chrono::milliseconds(250), [&] { return reply->done; })) {
    std::lock_guard loop_lock(loop_->mu);
    if (loop_->quitting) return std::nullopt;
  }
  return std::move(reply->answer);
}

std::optional<std::vector<std::string>> GtkUi::save_dialog(const std::string& folder,
                                                           const std::string& file_name,
                                                           const std::vector<FileFilter>& filters) {
  return ask({FileDialogRequest::Kind::save, folder, file_name, filters});
}

std::optional<std::vector<std::string>> GtkUi::open_dialog(bool multiple,
                                                           const std::vector<FileFilter>& filters) {
  return ask({multiple ? FileDialogRequest::Kind::open_many : FileDialogRequest::Kind::open_one, "",
              "", filters});
}

std::optional<std::string> GtkUi::folder_dialog(const std::string& initial) {
  FileDialogAnswer answer = ask({FileDialogRequest::Kind::folder, initial, "", {}});
  if (!answer || answer->empty()) return std::nullopt;
  return answer->front();
}

}  // namespace zelmo
