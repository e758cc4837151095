// The desktop entry that is the installer's shortcut on Linux: the Exec
// line's quoting and the string escapes on top of it.
#include "installer/desktop_entry.h"

#include <gtest/gtest.h>

namespace zelmo::installer {
namespace {

// Each row pairs a raw argument with its Exec form. Non-ASCII letters need no quotes, a space or
// semicolon does, and a quote, dollar, backtick or backslash also gets a backslash inside them. A
// percent sign is doubled without quotes, and an empty argument becomes a quoted empty string so
// that it still counts as one.
TEST(DesktopEntry, ExecArgumentsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
  const Case cases[] = {
      {"/home/u/.local/share/zelmo/zelmo_app", "/home/u/.local/share/zelmo/zelmo_app"},
      {"/home/u/アプリ/ゼルモ/zelmo_app", "/home/u/アプリ/ゼルモ/zelmo_app"},
      {"/opt/my apps/zelmo_app", "\"/opt/my apps/zelmo_app\""},
      {"/opt/a\"b$c`d\\e/zelmo_app", "\"/opt/a\\\"b\\$c\\`d\\\\e/zelmo_app\""},
      {"/opt/100%/zelmo_app", "/opt/100%%/zelmo_app"},
      {"/opt/x;y/zelmo_app", "\"/opt/x;y/zelmo_app\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop_exec_arg(c.arg), c.quoted) << c.arg;
}

// Exec passes through two layers, so the path's one backslash becomes two by quoting and four by
// string escaping. Path and Icon get only the string escape, hence two.
TEST(DesktopEntry, WholeEntry) {
  EXPECT_EQ(desktop_entry_text("ゼルモ", "/opt/a b\\c/zelmo_app", "/opt/a b\\c",
                               "/opt/a b\\c/_internal/zelmo.png"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=ゼルモ\n"
            "Comment=ゼルモ\n"
            "Exec=\"/opt/a b\\\\\\\\c/zelmo_app\"\n"
            "Path=/opt/a b\\\\c\n"
            "Icon=/opt/a b\\\\c/_internal/zelmo.png\n"
            "Terminal=false\n"
            "Categories=System;FileTools;FileManager;\n"
            "StartupNotify=true\n");
}

}  // namespace
}  // namespace zelmo::installer
