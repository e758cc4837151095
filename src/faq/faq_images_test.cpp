// Pictures in FAQ answers: paths from file: URLs in both path styles, the
// references found outside code, and pictures read as data URLs with their
// limits.
#include "faq/faq_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::faq {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// Style and home are passed in rather than taken from the machine, so the Windows and POSIX cases
// both run on every platform.
TEST(FaqPathFromUrl, PathsAndFileUrlsInBothStyles) {
  struct Case {
    PathStyle style;
    const char* text;
    const char* path;
  };
  // The cases cover blank text, dot segments, "~", percent escapes, a drive written with and
  // without the empty host, a host turned into a share, and a query with a fragment being dropped.
  const Case cases[] = {
      {PathStyle::windows, "  ", ""},
      {PathStyle::windows, "C:/Users/a/./b/../図.png", "C:\\Users\\a\\図.png"},
      {PathStyle::windows, "~/pic.png", "C:\\Users\\me\\pic.png"},
      {PathStyle::windows, "file:///C:/Docs/%E5%9B%B3%201.png", "C:\\Docs\\図 1.png"},
      {PathStyle::windows, "FILE:/c:/x.png", "c:\\x.png"},
      {PathStyle::windows, "file://server/share/a%20b.png", "\\\\server\\share\\a b.png"},
      {PathStyle::posix, "file:///home/me/%E5%9B%B3.png?x#y", "/home/me/図.png"},
      {PathStyle::posix, "~/a/../b.png", "/home/me/b.png"},
  };
  for (const Case& c : cases) {
    const std::string home = c.style == PathStyle::windows ? "C:\\Users\\me" : "/home/me";
    EXPECT_EQ(path_from_url_with(c.text, c.style, home), c.path) << c.text;
  }
}

TEST(FaqMapImages, OnlyReferencesOutsideCodeAreRewritten) {
  // The double backticks hold a lone one to try the span matching, and the fence opened with
  // backticks is closed by tildes. The indented tildes then open another that never closes.
  const std::string text =
      "前 ![図](a.png) と ![大](b.png =200x) と ![題](c.png \"題名\")\n"
      "<IMG alt=x SRC = 'd.png'> <img src=e.png> <imgx src=\"f.png\">\n"
      "`![コード](g.png)` と ``h ` ![z](h.png)`` と ![後](i.png)\n"
      "```\n"
      "![囲み](j.png)\n"
      "~~~\n"
      "![外](k.png)\n"
      "  ~~~ 閉じない囲み\n"
      "![中](l.png)";
  std::string seen;
  // b.png is answered with "", which must leave it unchanged although the callback was asked about
  // it.
  const std::string out = map_images(text, [&seen](const std::string& src) {
    seen += src + " ";
    return src == "b.png" ? std::string() : "[" + src + "]";
  });
  // c.png is absent because of its title, f.png because the tag is imgx, g.png and h.png because
  // of code spans, j.png and l.png because of fences. k.png lies between two fences and is seen.
  // a.png and b.png come before the img sources because the Markdown pass runs first.
  EXPECT_EQ(seen, "a.png b.png d.png e.png i.png k.png ");
  EXPECT_EQ(out,
            "前 ![図]([a.png]) と ![大](b.png =200x) と ![題](c.png \"題名\")\n"
            "<IMG alt=x SRC = '[d.png]'> <img src=[e.png]> <imgx src=\"f.png\">\n"
            "`![コード](g.png)` と ``h ` ![z](h.png)`` と ![後]([i.png])\n"
            "```\n"
            "![囲み](j.png)\n"
            "~~~\n"
            "![外]([k.png])\n"
            "  ~~~ 閉じない囲み\n"
            "![中](l.png)");
}

TEST(FaqImageData, DataUrlAndEveryRefusal) {
  TempDir dir;
  // Four bytes are enough, as the type is taken from the extension and the content is not
  // examined. In base64 they are "iVBORw==".
  write_bytes(dir / "dot.png", "\x89PNG");
  write_bytes(dir / "notes.txt", "x");
  const std::string big = path_to_utf8(dir / "big.jpg");
  {
    // The inner scope closes the stream, so the file has its full size on disk before image_data
    // asks for it.
    std::ofstream f(path_from_utf8(big), std::ios::binary);
    // Seeking to 12582912 and writing one byte makes a file of 12582913 bytes without producing
    // the content before it.
    f.seekp(static_cast<std::streamoff>(IMAGE_MAX));
    f.put('x');  // one byte over the limit
  }
  const json ok = image_data(path_to_utf8(dir / "dot.png"));
  EXPECT_EQ(ok["ok"], true);
  EXPECT_EQ(ok["data"], "data:image/png;base64,iVBORw==");

  struct Case {
    std::string source;
    std::string message;
  };
  // One byte over the limit still prints as 12.0MB, because the size is rounded to one decimal.
  const Case cases[] = {
      {"", "画像が見つかりません: "},
      {path_to_utf8(dir / "none.png"), "画像が見つかりません: " + path_to_utf8(dir / "none.png")},
      {path_to_utf8(dir / "notes.txt"), "画像として扱えない拡張子です: .txt"},
      {big, "画像が大きすぎます（12.0MB）: " + big},
  };
  for (const Case& c : cases)
    EXPECT_EQ(image_data(c.source), (json{{"ok", false}, {"message", c.message}})) << c.source;
}

TEST(FaqImages, EmbeddedForExportAndTakenAlongOnImport) {
  TempDir store;  // the store's image folder
  TempDir md;     // the folder of a Markdown file
  fs::create_directories(store / "images");
  write_bytes(store / "images" / "known.png", "K");
  write_bytes(md / "new.gif", "N");
  write_bytes(md / "known.png", "other");
  write_bytes(md / "old.bmp", "B");
  const std::string answer =
      "![a](images/known.png) ![b](./new.gif) ![c](missing.png) ![d](https://x/y.png)";

  // Against the store's folder only images/known.png exists, and its byte "K" becomes "Sw==". The
  // other references stay exactly as written, "./" included.
  EXPECT_EQ(embed_images(answer, path_to_utf8(store.path())),
            "![a](data:image/png;base64,Sw==) ![b](./new.gif) ![c](missing.png) "
            "![d](https://x/y.png)");
  // Now the roles are reversed: known.png is already visible to the store and stays, while new.gif
  // exists only beside the Markdown file and is embedded.
  EXPECT_EQ(adopt_images(answer, path_to_utf8(md.path()), path_to_utf8(store.path())),
            "![a](images/known.png) ![b](data:image/gif;base64,Tg==) ![c](missing.png) "
            "![d](https://x/y.png)");
  // An absolute source does not depend on either folder. Import leaves it alone, while export
  // reads it wherever it lies.
  const std::string absolute = "![e](" + path_to_utf8(md / "old.bmp") + ")";
  EXPECT_EQ(adopt_images(absolute, path_to_utf8(md.path()), path_to_utf8(store.path())), absolute);
  EXPECT_EQ(embed_images(absolute, path_to_utf8(store.path())), "![e](data:image/bmp;base64,Qg==)");
}

}  // namespace
}  // namespace zelmo::faq
