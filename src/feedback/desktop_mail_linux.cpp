// The Linux desktop: GIO's default application opens the draft (the same
// opening the file list uses), xdg-open when GIO cannot; the registered
// program is GIO's default for the mail message type. There is no Outlook.
#include <gio/gio.h>

#include "common/file_io.h"
#include "common/process.h"
#include "feedback/delivery_error.h"
#include "feedback/desktop_mail.h"
#include "files/shell_open.h"

namespace zelmo::feedback {

std::string _shell_open(const std::filesystem::path& path) {
  const std::string text = path_to_utf8(path);
  const std::string first = shell_open(text, SHELL_OPEN_LIMIT_SEC);
  if (first.empty()) return "";
  // The path goes as one argument to the program itself, never through a
  // shell, so no character of a name can become part of a command.
  const std::string second = start_process({"xdg-open", text}, "");
  if (second.empty()) return "xdg-open 経由";
  throw DeliveryError("起動", first + "／" + second);
}

std::string _assoc_exe(std::string_view extension) {
  // Mail programs register the message type; other extensions go by the
  // type GIO guesses from the name alone.
  gchar* type = nullptr;
  if (extension == ".eml") {
    type = g_strdup("message/rfc822");
  } else {
    const std::string name = "x" + std::string(extension);
    type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  }
  if (type == nullptr) return "";
  GAppInfo* app = g_app_info_get_default_for_type(type, FALSE);
  g_free(type);
  if (app == nullptr) return "";
  std::string out;
  const char* exe = g_app_info_get_executable(app);
  if (exe != nullptr) out = path_to_utf8(path_from_utf8(exe).filename());
  g_object_unref(app);
  return out;
}

std::string _send_outlook(std::string_view, std::string_view, std::string_view, std::string_view,
                          const std::vector<StoredImage>&) {
  throw DeliveryError("Outlook", "Outlook はこの環境にありません");
}

}  // namespace zelmo::feedback
