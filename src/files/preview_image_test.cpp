// The preview's picture against real files: the media type by extension,
// the size limit at its exact edges (sparse files), cloud-only files refused
// before any read, and unreadable files.
#include "files/preview_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/base64.h"
#include "common/error_text.h"
#include "common/file_io.h"
#include "files/listing.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A fresh temporary folder that is also the program's folder, so a settings file written into it
// is the one read_image uses. `dir` has to be declared before `ctx`, because members are
// initialised in that order and `ctx` needs its path.
struct Folder {
  TempDir dir;
  AppContext ctx{dir.path()};
  std::string file(const std::string& name, std::string_view bytes) {
    const fs::path p = dir.path() / path_from_utf8(name);
    testing::write_bytes(p, bytes);
    return path_to_utf8(p);
  }
};

TEST(PreviewImage, MediaTypeByExtensionInAnyCase) {
  // The refused names each miss in their own way: "photo.jpg.zip" has another last extension,
  // "png" has no dot, and the full-width letters are not the ASCII ones of the map.
  const struct {
    const char* name;
    const char* mime;  // "" when the preview refuses the file
  } cases[] = {
      {"photo.JPG", "image/jpeg"},
      {"scan.jpeg", "image/jpeg"},
      {"old.Jfif", "image/jpeg"},
      {"diagram.png", "image/png"},
      {"anim.gif", "image/gif"},
      {"paint.BMP", "image/bmp"},
      {"web.webp", "image/webp"},
      {"app.ico", "image/x-icon"},
      {"logo.svg", "image/svg+xml"},
      {"new.avif", "image/avif"},
      {"doc.pdf", ""},
      {"photo.jpg.zip", ""},
      {"png", ""},
      {"写真.ｊｐｇ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    // The explicit length 10 keeps the NUL and the byte after it, where a plain C string would
    // end. The content starts the same in each case, so the expected type can only come from the
    // name.
    const std::string bytes = std::string("\x89PNG\r\n\x1A\n\0\xFF", 10) + c.name;
    const PreviewImage image = read_image(f.ctx, f.file(c.name, bytes));
    if (*c.mime == '\0') {
      EXPECT_EQ(image.error, "画像ではありません");
      EXPECT_EQ(image.url, "");
      continue;
    }
    EXPECT_EQ(image.error, "");
    EXPECT_EQ(image.url, std::string("data:") + c.mime + ";base64," + base64_encode(bytes));
    EXPECT_EQ(image.size, bytes.size());
  }
}

TEST(PreviewImage, SizeLimitAtItsExactEdges) {
  // Each limit is tried at the last accepted size and one byte above it; 30 * 1048576 is 31457280.
  // The last case shows the rounding: 1153434 / 1048576 reads as 1.1.
  const struct {
    const char* ini;  // the settings file's text, none when null
    std::uint64_t size;
    const char* error;
  } cases[] = {
      {nullptr, 31457280, ""},
      {nullptr, 31457281, "大きすぎるので表示しません（30.0 MB ＞ ini の preview_max_mb = 30）"},
      {"[window]\npreview_max_mb = 1\n", 1048576, ""},
      {"[window]\npreview_max_mb = 1\n", 1048577,
       "大きすぎるので表示しません（1.0 MB ＞ ini の preview_max_mb = 1）"},
      {"[window]\npreview_max_mb = 1\n", 1153434,
       "大きすぎるので表示しません（1.1 MB ＞ ini の preview_max_mb = 1）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Folder f;
    if (c.ini) testing::write_bytes(f.dir / "zelmo_app.ini", c.ini);
    const std::string path = f.file("big.png", "");
    // Sparse where the file system allows: the size is what counts.
    fs::resize_file(path_from_utf8(path), c.size);
    const PreviewImage image = read_image(f.ctx, path);
    EXPECT_EQ(image.error, c.error);
    if (*c.error == '\0') {
      EXPECT_EQ(image.size, c.size);
      // Base64 writes four characters for each started group of three bytes: 1048576 bytes give
      // 349526 groups, so 1398104 characters after the prefix.
      EXPECT_EQ(image.url.size(),
                std::string("data:image/png;base64,").size() + (c.size + 2) / 3 * 4);
    } else {
      EXPECT_EQ(image.url, "");
    }
  }
}

TEST(PreviewImage, CloudOnlyFileRefusedWithoutBeingRead) {
  // The bits are tried one per run, since together a single recognised one would be enough for the
  // refusal.
  for (const std::uint32_t bit : {FA_OFFLINE, FA_RECALL_ON_OPEN, FA_RECALL_ON_DATA_ACCESS}) {
    SCOPED_TRACE(bit);
    Folder f;
    // No file at all: any attempt to read it would answer "読めません".
    const std::string path = path_to_utf8(f.dir / "cloud.jpg");
    // Counts the queries, to show that the refusal rests on one look at the attributes.
    int asked = 0;
    const FileFactsSource cloud = [&](const fs::path& p) {
      ++asked;
      EXPECT_EQ(path_to_utf8(p), path);
      FileFacts facts;
      facts.attributes = bit | FA_REPARSE_POINT;
      // Far below the size limit, so size cannot be the reason for the refusal.
      facts.size = 10;
      return facts;
    };
    const PreviewImage image = read_image(f.ctx, path, cloud);
    EXPECT_EQ(image.error, "クラウドのみのファイルです（開くとクラウドから取得します）");
    EXPECT_EQ(asked, 1);
  }
  // Pinned and hidden marks are no reason to refuse.
  Folder f;
  const std::string path = f.file("pinned.png", "px");
  // Adds the marks to the real facts of a real file, so the rest of the read runs as usual.
  const FileFactsSource pinned = [](const fs::path& p) {
    FileFacts facts = file_facts(p);
    facts.attributes |= FA_PINNED | FA_HIDDEN;
    return facts;
  };
  EXPECT_EQ(read_image(f.ctx, path, pinned).url, "data:image/png;base64," + base64_encode("px"));
}

TEST(PreviewImage, UnreadableFilesAnswerTheSystemsReason) {
  Folder f;
  fs::create_directory(f.dir / "folder.png");
  const fs::path missing = f.dir / "missing.png";
  // The expected reason is the code file_facts itself throws for the missing file, so the test
  // does not fix one platform's error.
  std::error_code missing_code;
  try {
    file_facts(missing);
  } catch (const std::system_error& e) {
    missing_code = e.code();
  }
  // An unset code would mean that file_facts did not throw, and there would be no reason to
  // compare with.
  ASSERT_TRUE(missing_code);
  EXPECT_EQ(read_image(f.ctx, path_to_utf8(missing)).error,
            "読めません：" + system_error_text(missing_code));

  // The folder's name passes the extension check, so the failure comes later. Its wording is left
  // open: only the prefix and some reason after it are required.
  const PreviewImage folder = read_image(f.ctx, path_to_utf8(f.dir / "folder.png"));
  EXPECT_TRUE(folder.error.starts_with("読めません：")) << folder.error;
  EXPECT_GT(folder.error.size(), std::string("読めません：").size());
  EXPECT_EQ(folder.url, "");
}

}  // namespace
}  // namespace zelmo
