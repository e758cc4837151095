// Files on the real X clipboard through the bridge methods: what Zelmo copies
// or cuts is what other file managers read (checked with xclip and GLib's own
// URI reader), what they put there (Dolphin's cut mark included) Zelmo pastes
// with the right mode, a clear
// leaves no files, and a window's thread that does not answer is reported.
#include "app/methods/clipboard.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <future>

#include "app/api.h"
#include "gui_session.h"
#include "helper_process.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo::testing {
namespace {

using Paths = std::vector<std::string>;

const char GNOME[] = "x-special/gnome-copied-files";
const char URIS[] = "text/uri-list";

// The bridge object attached to the session's UI thread, with real files
// whose names need escaping in a URI.
struct ClipSetup {
  TempDir dir;
  AppContext ctx{dir.path()};
  Api api{ctx, false, ""};
  Bridge bridge;
  Paths files;

  ClipSetup() {
    api.attach(nullptr, &GuiSession::get().ui());
    api.register_methods(bridge);
    for (const char* name : {"a b.txt", "#1 100%.txt", "ゼルモ 資料.txt"}) {
      write_bytes(dir / name, name);
      files.push_back((dir / name).string());
    }
  }

  json call(const std::string& method, json args = json::array()) {
    CallOutcome out = bridge.call(method, args);
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << method << ": " << out.error;
    return out.value;
  }
  std::string log() const { return read_bytes(dir / "zelmo_app.log"); }
};

// What another program reads from the clipboard for `target`.
std::optional<std::string> read_clipboard(const std::string& target) {
  return GuiSession::get().run_command("xclip -selection clipboard -o -t " + target);
}

// Paths from URI lines as GLib (and so Files/Nautilus) reads them.
Paths glib_paths(const std::string& uri_lines) {
  Paths out;
  gchar** uris = g_uri_list_extract_uris(uri_lines.c_str());
  for (gchar** u = uris; u && *u; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    out.push_back(path ? path : std::string("(not a file) ") + *u);
    g_free(path);
  }
  g_strfreev(uris);
  return out;
}

std::string glib_uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// Another program holding the clipboard with one format, as xclip serves it
// in the foreground until it loses the selection or is ended with the test.
class OtherOwner {
 public:
  OtherOwner(const TempDir& dir, const std::string& target, const std::string& content)
      : input_(dir / "xclip-input") {
    write_bytes(input_, content);
    xclip_.emplace(std::vector<std::string>{"/usr/bin/xclip", "-quiet", "-selection", "clipboard",
                                            "-t", target, "-i", input_.string()},
                   std::map<std::string, std::string>{{"DISPLAY", GuiSession::get().display()}});
    // It owns the clipboard once its own content comes back.
    std::string expected = content;
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    ready_ = eventually([&] { return read_clipboard(target) == expected; });
  }
  bool ready() const { return ready_; }
  bool ended() { return xclip_->wait(std::chrono::milliseconds(0)).has_value(); }

 private:
  std::filesystem::path input_;
  std::optional<ChildProcess> xclip_;
  bool ready_ = false;
};

TEST(Clipboard, CopyAndCutAreWhatOtherFileManagersRead) {
  ClipSetup s;
  for (const char* mode : {"copy", "move"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(s.call("clip_set", json::array({s.files, mode})), "");

    std::optional<std::string> gnome = read_clipboard(GNOME);
    ASSERT_TRUE(gnome);
    const size_t nl = gnome->find('\n');
    EXPECT_EQ(gnome->substr(0, nl), mode == std::string("move") ? "cut" : "copy");
    EXPECT_EQ(glib_paths(gnome->substr(nl + 1)), s.files);
    std::string expected_lines;
    for (const std::string& f : s.files)
      expected_lines += (expected_lines.empty() ? "" : "\n") + glib_uri(f);
    EXPECT_EQ(gnome->substr(nl + 1), expected_lines);

    std::optional<std::string> uris = read_clipboard(URIS);
    ASSERT_TRUE(uris);
    EXPECT_EQ(glib_paths(*uris), s.files);
    EXPECT_EQ(read_clipboard("application/x-kde-cutselection"),
              mode == std::string("move") ? "1" : "0");
    EXPECT_EQ(read_clipboard("UTF8_STRING"), s.files[0] + "\n" + s.files[1] + "\n" + s.files[2]);

    // And Zelmo pastes its own copy back as it was meant.
    EXPECT_EQ(s.call("clip_get"), (json{{"paths", s.files}, {"mode", mode}}));
  }
  const std::string log = s.log();
  EXPECT_NE(log.find("[clip_set] copy 3 個\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[clip_set] move 3 個\r\n"), std::string::npos) << log;
}

TEST(Clipboard, PastesWhatOtherProgramsPutThere) {
  ClipSetup s;
  const std::string u0 = glib_uri(s.files[0]), u2 = glib_uri(s.files[2]);
  struct Case {
    const char* what;
    std::string target;
    std::string content;
    json answer;
  };
  const Case cases[] = {
      {"a cut in Files",
       GNOME,
       "cut\n" + u0 + "\n" + u2,
       {{"paths", {s.files[0], s.files[2]}}, {"mode", "move"}}},
      {"a copy in Files", GNOME, "copy\n" + u2 + "\n", {{"paths", {s.files[2]}}, {"mode", "copy"}}},
      {"a URI list only",
       URIS,
       "# from a browser\r\n" + u0 + "\r\nhttps://example.invalid/x\r\n",
       {{"paths", {s.files[0]}}, {"mode", "copy"}}},
      {"text only", "UTF8_STRING", s.files[0], {{"paths", json::array()}, {"mode", "copy"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OtherOwner other(s.dir, c.target, c.content);
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(s.call("clip_get"), c.answer);
  }
}

TEST(Clipboard, PastesACutOrCopyMadeInDolphin) {
  ClipSetup s;
  const std::string uris = glib_uri(s.files[1]) + "\n" + glib_uri(s.files[2]);
  for (const auto& [mark, mode] : {std::pair{"1", "move"}, std::pair{"0", "copy"}}) {
    SCOPED_TRACE(mode);
    HelperProcess dolphin("clipboard-owner", {{"ZELMO_GUI_URIS", uris}, {"ZELMO_GUI_KDE", mark}});
    ASSERT_EQ(dolphin.read_line(), "ready");
    EXPECT_EQ(s.call("clip_get"), (json{{"paths", {s.files[1], s.files[2]}}, {"mode", mode}}));
    // Our own copy takes the clipboard over, which ends the helper.
    ASSERT_EQ(s.call("clip_set", json::array({Paths{s.files[0]}, "copy"})), "");
    EXPECT_EQ(dolphin.read_line(), "lost");
  }
}

TEST(Clipboard, ClearAfterACutLeavesNoFiles) {
  ClipSetup s;
  auto no_files_offered = [] {
    std::optional<std::string> targets = read_clipboard("TARGETS");
    return !targets ||
           (targets->find(GNOME) == std::string::npos && targets->find(URIS) == std::string::npos);
  };

  // Our own cut.
  ASSERT_EQ(s.call("clip_set", json::array({s.files, "move"})), "");
  EXPECT_EQ(s.call("clip_clear"), "");
  EXPECT_TRUE(no_files_offered());
  EXPECT_EQ(s.call("clip_get"), (json{{"paths", json::array()}, {"mode", "copy"}}));

  // A cut another file manager still serves.
  OtherOwner other(s.dir, GNOME, "cut\n" + glib_uri(s.files[1]));
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(s.call("clip_clear"), "");
  EXPECT_TRUE(no_files_offered());
  EXPECT_TRUE(eventually([&] { return other.ended(); })) << "xclip kept the clipboard";
  EXPECT_EQ(s.call("clip_get"), (json{{"paths", json::array()}, {"mode", "copy"}}));
}

TEST(Clipboard, AWindowThreadThatDoesNotAnswerIsReported) {
  ClipSetup s;
  // The same methods with a short wait, over a UI thread held busy.
  Bridge bridge;
  register_clipboard_methods(bridge, s.ctx, [&](std::function<json()> fn) {
    return s.api._on_ui(std::move(fn), "クリップボード", 0.2);
  });
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(GuiSession::get().ui().post([released] { released.wait(); }));

  const std::string late = "クリップボードの応答がありません";
  EXPECT_EQ(bridge.call("clip_set", json::array({s.files, "copy"})).value, late);
  EXPECT_EQ(bridge.call("clip_get", json::array()).value,
            (json{{"paths", json::array()}, {"mode", "copy"}, {"err", late}}));
  EXPECT_EQ(bridge.call("clip_clear", json::array()).value, "");
  release.set_value();
  GuiSession::get().on_ui([] {});  // the late work has run

  const std::string log = s.log();
  for (const std::string& line : {"[clip_set] 載せられません: " + late,
                                  "[clip_get] 読めません: " + late, "[clip_clear] " + late})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
}

}  // namespace
}  // namespace zelmo::testing
