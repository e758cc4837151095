/*
 * Answers the page's questions about the program itself, opens places in the file manager, fills
 * the clipboard and passes feedback with its pictures along. register_help_methods binds each
 * answer to a bridge name, and the facts, the revealer and the source of the window are copied
 * into the bound calls. The functions behind those names turn a standard exception into a JSON
 * record: the informing ones answer with error, the acting ones with ok false and a message.
 * Feedback details are set up anew before both info and send, so neither depends on the other
 * having run.
 */
#include "app/methods/help.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "app/methods/runtime.h"
#include "app/version.h"
#include "common/base64.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/settings.h"
#include "feedback/capture.h"
#include "feedback/feedback.h"
#include "feedback/feedback_send.h"
#include "feedback/system_facts.h"
#include "files/clipboard_text.h"
#include "files/reveal.h"
#include "web/bind.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

// Used by screen_label alone when no page path is known; the feedback details and the about text
// show UNKNOWN_PAGE in that case.
constexpr const char* PAGE_FILE = "zelmo.html";
constexpr const char* UNKNOWN_PAGE = "（未確定）";

json failure(std::string message) { return json{{"ok", false}, {"message", std::move(message)}}; }

// Replacing single bytes is sound for UTF-8, where the byte of "/" never occurs inside a longer
// character.
std::string slashes_to_backslashes(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Does not throw for a path that is missing or cannot be examined: the status then has a type that
// is neither regular nor directory, so the answer is false. Symbolic links are followed.
bool exists_as(const fs::path& p, fs::file_type type) {
  std::error_code ec;
  return fs::status(p, ec).type() == type;
}

// The media type a browser gives for a picture's extension.
std::string image_type(const fs::path& file) {
  // Lower case first, so "PHOTO.JPG" is matched by ".jpg". An extension not listed, or none at
  // all, ends as PNG.
  const std::string ext = ascii_lower(path_to_utf8(file.extension()));
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".webp") return "image/webp";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".tif" || ext == ".tiff") return "image/tiff";
  if (ext == ".ico") return "image/vnd.microsoft.icon";
  return "image/png";
}

// With no line break the search gives npos, and the whole text is returned.
std::string first_line(std::string_view text) {
  return std::string(text.substr(0, text.find_first_of("\r\n")));
}

// Where the page lies decides which copy is in use: one beside the
// executable wins over the resource folder's.
std::string viewer_note(const HelpFacts& facts, bool found) {
  if (!found) return "見つかりません";
  std::error_code ec;
  const fs::path folder = path_from_utf8(facts.html_path).parent_path();
  // Compares the folders as they exist on disk, not their spelling, so another way of writing the
  // same folder still matches. When the comparison fails, the note falls to the built-in copy.
  const bool beside = fs::equivalent(folder, facts.ctx.here(), ec);
  return beside && !ec ? "exe の隣にある版（内蔵版より優先）" : "exe に内蔵の版";
}

}  // namespace

// Names the kind of exception in front of its message. The casts must go from derived to base:
// filesystem_error is a system_error, which is a runtime_error, so testing the base first would
// hide the more exact name.
std::string error_text(const std::exception& e) {
  const char* kind = "exception";
  if (dynamic_cast<const fs::filesystem_error*>(&e))
    kind = "filesystem_error";
  else if (dynamic_cast<const std::system_error*>(&e))
    kind = "system_error";
  else if (dynamic_cast<const std::bad_alloc*>(&e))
    kind = "bad_alloc";
  else if (dynamic_cast<const json::exception*>(&e))
    kind = "json_error";
  else if (dynamic_cast<const std::runtime_error*>(&e))
    kind = "runtime_error";
  else if (dynamic_cast<const std::logic_error*>(&e))
    kind = "logic_error";
  return std::string(kind) + ": " + e.what();
}

Revealer desktop_revealer() { return {reveal_folder, reveal_file}; }

std::string local_path(std::string_view path, PathStyle style) {
  if (path.size() < 5 || ascii_lower(path.substr(0, 5)) != "file:") return std::string(path);
  std::string_view rest = path.substr(5);
  // A query or fragment is no part of the file's path; a "?" or "#" in a
  // name arrives escaped.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string host;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    host = std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // Decoding waits until the URL has been cut, so "%23" ends up as "#" in the name instead of
  // starting a fragment.
  std::string p = percent_decode(rest);
  if (style == PathStyle::posix) return host.empty() ? p : "//" + host + p;
  if (!host.empty()) return "\\\\" + host + slashes_to_backslashes(p);
  // file:///C:/dir gives /C:/dir, which Windows reads as a folder "C:" in
  // the current drive's root.
  if (p.size() >= 3 && p[0] == '/' && std::isalpha(static_cast<unsigned char>(p[1])) && p[2] == ':')
    p.erase(0, 1);
  return slashes_to_backslashes(p);
}

// Only the stem is used, so a page at any folder named "zelmo.html" gives "画面 zelmo".
std::string screen_label(const HelpFacts& facts) {
  const std::string page = facts.html_path.empty() ? PAGE_FILE : facts.html_path;
  return "画面 " + path_to_utf8(path_from_utf8(page).stem());
}

// Reads the settings file at each call, so the lock mode, launch mode and number of favourites are
// those in force now.
std::vector<feedback::EnvLine> feedback_extra(const HelpFacts& facts) {
  const IniResult ini = read_ini(facts.ctx);
  return {
      {"画面HTML", facts.html_path.empty() ? UNKNOWN_PAGE : facts.html_path},
      {"実行の形", "exe"},
      {"設定", path_to_utf8(ini_path(facts.ctx))},
      {"要解除の判定", ini.settings.lock_mode},
      {"2つ目の起動", ini.settings.second_launch},
      {"よく使うフォルダ", std::to_string(ini.favorites.size()) + " 件"},
  };
}

// Collects the facts as a record; about_text later turns them into the text to read. An empty page
// path stays empty here and counts as not found.
json about_info(const HelpFacts& facts) {
  const AppContext& ctx = facts.ctx;
  const bool viewer_found = !facts.html_path.empty() &&
                            exists_as(path_from_utf8(facts.html_path), fs::file_type::regular);
  const fs::path config = ini_path(ctx);

  // The feedback component is part of the program; should finding its
  // settings fail all the same, the box says so instead of failing whole.
  fs::path feedback_file = ctx.here() / "feedback.ini";
  std::string feedback_state;
  try {
    // If this throws, feedback_file keeps the place beside the executable assigned above, so the
    // box still has a path to show.
    feedback_file = feedback::config_path();
    feedback_state = exists_as(feedback_file, fs::file_type::regular)
                         ? "あり"
                         : "見つかりません（既定値で動作）";
  } catch (const std::exception& e) {
    // Cut to one line because about_text sets this state in brackets at the end of a line.
    feedback_state = "使えません: " + first_line(e.what());
  }

  return json{
      {"app", APP_NAME},
      {"version", std::string(APP_VERSION) + "（" + APP_BUILD + "）"},
      // The built executable with its resource folder is the only form this
      // program runs in; a development run is that executable too.
      {"kind", "exe＋_internal"},
      {"frozen", true},
      {"exe", feedback::executable_path()},
      {"exe_dir", path_to_utf8(ctx.here())},
      {"bundle", path_to_utf8(ctx.bundle())},
      {"viewer", facts.html_path},
      {"viewer_note", viewer_note(facts, viewer_found)},
      {"viewer_found", viewer_found},
      {"config", path_to_utf8(config)},
      {"config_state", exists_as(config, fs::file_type::regular) ? "あり" : "無いので既定値"},
      {"feedback", path_to_utf8(feedback_file)},
      {"feedback_state", feedback_state},
      {"log", "とる"},
      {"log_path", path_to_utf8(ctx.data_file("zelmo_app.log"))},
      {"runtime", runtime_version()},
      {"pid", process_id()},
  };
}

// Works from the record alone, so the text and the separate fields cannot disagree.
std::string about_text(const json& info) {
  // A key that is missing or not a string gives an empty string. The contains test must come
  // first, since reading a missing key of a const object is not allowed.
  const auto field = [&info](const char* name) {
    return info.contains(name) && info[name].is_string() ? info[name].get<std::string>()
                                                         : std::string();
  };
  const std::string viewer = field("viewer");
  std::vector<std::string> lines = {
      "■ " + field("app") + " v" + field("version"),
      "  実行の形: " + field("kind"),
      "",
      "■ 実行体",
      field("exe"),
      "",
      "■ 画面HTML",
      (viewer.empty() ? UNKNOWN_PAGE : viewer) + "（" + field("viewer_note") + "）",
  };
  // The resource folder gets its own section only when it differs from the executable's folder.
  if (info.value("frozen", false) && field("bundle") != field("exe_dir")) {
    lines.insert(lines.end(), {"", "■ 内蔵ファイルの展開先", field("bundle")});
  }
  lines.insert(lines.end(),
               {"", "■ 設定・記録の場所",
                "  設定(ini): " + field("config") + "（" + field("config_state") + "）",
                "  ログ: " + field("log_path"),
                "  問合せの設定: " + field("feedback") + "（" + field("feedback_state") + "）", "",
                "■ プロセスID / " + runtime_name(),
                std::to_string(info.value("pid", std::int64_t{0})) + " / " + field("runtime")});
  std::string text;
  // Breaks go between lines only, so the text does not end with one.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

json about(const HelpFacts& facts) {
  try {
    json info = about_info(facts);
    // Added last, because about_text reads the finished record.
    info["text"] = about_text(info);
    return info;
  } catch (const std::exception& e) {
    return json{{"error", error_text(e)}};
  }
}

// Tries the most exact place first: a folder is opened, another existing item is selected in its
// folder, and for a missing item its parent is opened. It climbs one level only: if the parent is
// missing too, the answer is a failure even when a higher folder exists.
json reveal(const std::string& path, const Revealer& revealer) {
  try {
    const std::string given = local_path(path);
    // An empty path would name the working folder, which the user never asked for.
    if (given.empty()) return failure("見つかりません: ");
    // A relative path is taken from the working folder; the item need not exist for this step.
    const fs::path target = fs::absolute(path_from_utf8(given));
    const std::string text = path_to_utf8(target);
    // The revealer reports success as an empty string, and any other text is the error.
    const auto started = [](const std::string& error, const char* message) {
      if (!error.empty()) return failure("system_error: " + error);
      return json{{"ok", true}, {"message", message}};
    };
    // Must come before the exists test, which is true for folders as well and would select the
    // folder instead of opening it.
    if (exists_as(target, fs::file_type::directory))
      return started(revealer.open_folder(text), "エクスプローラーで開きました");
    std::error_code ec;
    if (fs::exists(target, ec))
      return started(revealer.select_file(text), "エクスプローラーで開きました");
    const fs::path parent = target.parent_path();
    if (exists_as(parent, fs::file_type::directory))
      return started(revealer.open_folder(path_to_utf8(parent)),
                     "ファイルが無いのでフォルダを開きました");
    return failure("見つかりません: " + text);
  } catch (const std::exception& e) {
    return failure(error_text(e));
  }
}

// A string is copied as it is, because dump would add quotes and escapes. Null gives an empty
// text, and other values their JSON form, such as 12 as "12".
json copy_text(const json& text, UiQueue* ui) {
  try {
    const std::string s = text.is_string() ? text.get<std::string>()
                          : text.is_null() ? std::string()
                                           : text.dump();
    clipboard_put_text(s, ui);
    return json{{"ok", true}};
  } catch (const std::exception& e) {
    return failure(error_text(e));
  }
}

json fb_info(const HelpFacts& facts) {
  try {
    // Given at every call, so the report always names the page and settings
    // as they are now.
    feedback::setup(APP_NAME, APP_VERSION, screen_label(facts), feedback_extra(facts));
    return feedback::info();
  } catch (const std::exception& e) {
    return json{{"error", error_text(e)}};
  }
}

// Sets the details again, since the page may send without having asked for fb_info. A payload left
// out arrives as null and is sent as an empty object.
json fb_send(const HelpFacts& facts, const json& payload) {
  try {
    feedback::setup(APP_NAME, APP_VERSION, screen_label(facts), feedback_extra(facts));
    return feedback::send(payload.is_null() ? json::object() : payload);
  } catch (const std::exception& e) {
    return failure(error_text(e));
  }
}

json fb_capture(const std::string& mode, UiQueue* ui) {
  try {
    return feedback::capture(mode, ui);
  } catch (const std::exception& e) {
    return failure(error_text(e));
  }
}

// Lets the user choose pictures and answers them as data URLs, so the page needs no access to the
// files. Pictures that cannot be taken do not fail the call; the rest are still returned.
json fb_pick_images(UiThread* ui) {
  try {
    if (!ui) return failure("ファイルを選べません: 画面がないため、この操作はできません");
    std::optional<std::vector<std::string>> chosen;
    // The inner try gives a failing dialog its own wording; errors in the later steps reach the
    // outer one.
    try {
      chosen = ui->open_dialog(true, IMAGE_FILTER);
    } catch (const std::exception& e) {
      return failure(std::string("ファイルを選べません: ") + e.what());
    }
    json images = json::array();
    // Closing the dialog without a choice is a success with an empty list and no message key.
    if (!chosen || chosen->empty()) return json{{"ok", true}, {"images", images}};

    std::vector<std::string> left_out;
    // The limit applies to the files looked at, so an entry that is passed over still uses up a
    // place.
    const std::size_t count = std::min(chosen->size(), PICK_IMAGES_MAX);
    for (std::size_t i = 0; i < count; ++i) {
      const fs::path file = path_from_utf8(local_path((*chosen)[i]));
      if (!exists_as(file, fs::file_type::regular)) continue;
      const std::string name = path_to_utf8(file.filename());
      std::error_code ec;
      const std::uintmax_t size = fs::file_size(file, ec);
      std::optional<std::string> bytes;
      // The size is checked before reading, so an oversized file is not loaded into memory.
      if (!ec && size <= PICK_IMAGE_MAX_BYTES) {
        try {
          bytes = read_file(file);
        } catch (const std::exception&) {
          bytes.reset();
        }
      }
      // A file that grew past the limit since it was measured is left out too.
      if (!bytes || bytes->size() > PICK_IMAGE_MAX_BYTES) {
        left_out.push_back(name);
        continue;
      }
      const std::string type = image_type(file);
      images.push_back({{"name", name}, {"mime", type}, {"data", data_url(type, *bytes)}});
    }
    std::string message;
    // Stays empty when nothing was left out; "a.png" and "b.png" give "大きすぎるので外しました: a.png、b.png".
    for (std::size_t i = 0; i < left_out.size(); ++i)
      message += (i ? "、" : "大きすぎるので外しました: ") + left_out[i];
    return json{{"ok", true}, {"images", images}, {"message", message}};
  } catch (const std::exception& e) {
    return failure(error_text(e));
  }
}

// Needs its own try because config_path can throw before reveal, which handles its own errors, is
// entered.
json fb_reveal_config(const Revealer& revealer) {
  try {
    // A missing settings file names its place in the program folder, so the
    // folder is opened instead.
    return reveal(path_to_utf8(feedback::config_path()), revealer);
  } catch (const std::exception& e) {
    return failure(error_text(e));
  }
}

// ui is called inside each method, not here, so every call gets the window as it is at that
// moment, possibly none. The values after the lambdas fill in arguments the page leaves out:
// "window" for fb_capture and null for fb_send.
void register_help_methods(Bridge& bridge, const HelpFacts& facts, HelpUi ui, Revealer revealer) {
  bridge.add("about", bind_method([facts] { return about(facts); }));
  bridge.add("reveal",
             bind_method([revealer](const std::string& path) { return reveal(path, revealer); }));
  bridge.add("copy_text", bind_method([ui](const json& text) { return copy_text(text, ui()); }));
  bridge.add("fb_info", bind_method([facts] { return fb_info(facts); }));
  bridge.add("fb_capture",
             bind_method([ui](const std::string& mode) { return fb_capture(mode, ui()); },
                         std::string("window")));
  bridge.add(
      "fb_send",
      bind_method([facts](const json& payload) { return fb_send(facts, payload); }, json(nullptr)));
  bridge.add("fb_pick_images", bind_method([ui] { return fb_pick_images(ui()); }));
  bridge.add("fb_reveal_config", bind_method([revealer] { return fb_reveal_config(revealer); }));
}

}  // namespace zelmo
