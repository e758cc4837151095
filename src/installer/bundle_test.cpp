// The bundle appended to the installer: packed and unpacked whole, refused
// when damaged or when its names would leave the unpack folder.
#include "installer/bundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/file_io.h"
#include "installer/installer_platform.h"
#include "installer/installer_settings.h"
#include "support/file_time.h"
#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

// Builds a small program stub and a folder tree for each test. dir is declared first because the
// other paths are initialised from it.
struct Bundled : ::testing::Test {
  TempDir dir;
  fs::path stub = dir / "stub.exe";
  fs::path folder = dir / "bundle";
  fs::path out = dir / "zelmo_setup";

  void SetUp() override {
    // Holds a NUL byte, so the length comes from sizeof, less the terminator: 17 bytes.
    static constexpr char STUB[] = "MZ\0stub program\x01\x02";
    put_file(stub, std::string(STUB, sizeof STUB - 1));
    put_file(folder / "installer_ui.html", "<html>setup</html>");
    put_file(folder / "app_version.txt", "v1.34.0（1.34.0.073）\n");
    put_file(folder / "payload" / "_internal" / path_from_utf8("初期FAQ.md"), "# FAQ\n");
    // Larger than the 65536-byte buffers of bundle.cpp, so packing reads it in five pieces.
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
    put_file(folder / "payload" / "zelmo_app", big);
    // Comes back only through its own folder entry, as no file lies in it.
    fs::create_directories(folder / "payload" / "empty");
  }
};

TEST_F(Bundled, RoundTripKeepsNamesBytesAndTimes) {
  // Long enough ago that the time of unpacking cannot pass for it.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(30);
  testing::set_modified(folder / "payload" / "zelmo_app", when);
  pack_bundle(stub, folder, out);

  // The installer still starts: its own bytes come first, untouched.
  const std::string program = read_bytes(stub);
  EXPECT_EQ(read_bytes(out).substr(0, program.size()), program);
  const auto span = find_bundle(out);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->offset, program.size());

  const fs::path dest = dir / "unpacked";
  fs::create_directories(dest);
  ASSERT_TRUE(unpack_bundle(out, dest));
  EXPECT_EQ(names_in(dest),
            (std::set<std::string>{"app_version.txt", "installer_ui.html", "payload"}));
  EXPECT_EQ(names_in(dest / "payload"), (std::set<std::string>{"_internal", "empty", "zelmo_app"}));
  EXPECT_EQ(read_bytes(dest / "payload" / "zelmo_app"),
            read_bytes(folder / "payload" / "zelmo_app"));
  EXPECT_EQ(read_bytes(dest / "payload" / "_internal" / path_from_utf8("初期FAQ.md")), "# FAQ\n");
  EXPECT_EQ(read_bytes(dest / "app_version.txt"), "v1.34.0（1.34.0.073）\n");
  const auto got = fs::last_write_time(dest / "payload" / "zelmo_app");
  // The archive keeps whole seconds, so up to one second is lost.
  EXPECT_LT(std::chrono::abs(got - when), std::chrono::seconds(2));
}

TEST_F(Bundled, NoBundleAndDamagedBundles) {
  const fs::path dest = dir / "unpacked";
  fs::create_directories(dest);
  EXPECT_FALSE(find_bundle(stub));
  EXPECT_FALSE(unpack_bundle(stub, dest));
  // A file that cannot be opened is answered like one without a bundle, not with an exception.
  EXPECT_FALSE(find_bundle(dir / "missing"));

  pack_bundle(stub, folder, out);
  const std::string whole = read_bytes(out);
  // The archive cut short, with the trailer kept: the unpack fails, and no
  // file under a real name holds part of what it was writing.
  const std::string trailer = whole.substr(whole.size() - 16);
  // The trailer still gives the stub's length as offset, which lies inside the shorter file, so
  // find_bundle accepts it and the failure comes from reading the archive.
  const std::string cut = whole.substr(0, whole.size() / 2) + trailer;
  put_file(dir / "cut", cut);
  EXPECT_THROW(unpack_bundle(dir / "cut", dest), BundleError);
  if (fs::exists(dest / "payload" / "zelmo_app"))
    EXPECT_EQ(read_bytes(dest / "payload" / "zelmo_app"),
              read_bytes(folder / "payload" / "zelmo_app"));
  // An offset beyond the file is no bundle at all.
  std::string wild = whole;
  // The last 16 bytes start with the offset, lowest byte first: these eight read as
  // 0x7FFFFFFFFFFFFFFF.
  wild.replace(wild.size() - 16, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
  put_file(dir / "wild", wild);
  EXPECT_FALSE(find_bundle(dir / "wild"));
}

// An archive written by hand with names that would leave the unpack folder.
std::string hostile_archive(const char* name) {
  // libarchive writes straight into this buffer and counts in used, so it must not be resized
  // before the archive is closed.
  std::string bytes(1 << 16, '\0');
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_add_filter_gzip(a);
  archive_write_open_memory(a, bytes.data(), bytes.size(), &used);
  archive_entry* e = archive_entry_new();
  // Set without bundle_name, so the name goes into the archive unescaped.
  archive_entry_set_pathname(e, name);
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  // Must match the four bytes written below.
  archive_entry_set_size(e, 4);
  archive_write_header(a, e);
  archive_write_data(a, "evil", 4);
  archive_entry_free(e);
  archive_write_close(a);
  archive_write_free(a);
  bytes.resize(used);
  return bytes;
}

TEST_F(Bundled, NamesThatLeaveTheFolderAreRefused) {
  // In turn: a leading .., an absolute name, one that climbs out once folded to ../escaped.txt,
  // and one whose .. appears only after decoding.
  for (const char* name :
       {"../escaped.txt", "/tmp/zelmo_escaped.txt", "a/../../escaped.txt", "%2E%2E/escaped.txt"}) {
    const std::string archive_bytes = hostile_archive(name);
    std::string file = read_bytes(stub);
    const std::uint64_t offset = file.size();
    file += archive_bytes;
    // The trailer is spelled out by hand, as le64 is private to bundle.cpp; this also pins the
    // byte order.
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<char>((offset >> (8 * i)) & 0xFF));
    file += "ZELMOBN1";
    put_file(dir / "hostile", file);
    // Two levels down, so that a name climbing out by one would land in inner, still inside the
    // temporary folder.
    const fs::path dest = dir / "inner" / "unpacked";
    fs::create_directories(dest);
    EXPECT_THROW(unpack_bundle(dir / "hostile", dest), BundleError) << name;
    EXPECT_FALSE(fs::exists(dir / "inner" / "escaped.txt")) << name;
    EXPECT_FALSE(fs::exists(dir / "escaped.txt")) << name;
    // Names are checked before anything is created, so not even a parent folder may appear.
    EXPECT_TRUE(fs::is_empty(dest)) << name;
  }
}

TEST(BundleNames, AreAsciiAndComeBackWhole) {
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {
      {"payload/_internal/初期FAQ.md", "payload/_internal/%E5%88%9D%E6%9C%9FFAQ.md"},
      {"a b%c.txt", "a%20b%25c.txt"},
      {"zelmo_app", "zelmo_app"},
  };
  // In the first case %9F is followed by the F of FAQ: an escape takes exactly two digits.
  for (const auto& c : cases) {
    EXPECT_EQ(bundle_name(c.name), c.stored);
    EXPECT_EQ(name_of_bundle(c.stored), std::optional<std::string>(c.name));
  }
  // No digits, one digit, no hex digits, and bytes that decode but are not UTF-8.
  for (const char* bad : {"a%", "a%4", "a%zz", "%FF%FE"}) EXPECT_FALSE(name_of_bundle(bad)) << bad;
}

TEST(UnpackFolder, IsFreshAndPrivate) {
  const fs::path a = make_unpack_folder();
  const fs::path b = make_unpack_folder();
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::is_empty(a));
  EXPECT_EQ(folder_key(path_to_utf8(a.parent_path())),
            folder_key(path_to_utf8(user_temp_folder())));
  // make_unpack_folder leaves removal to its caller.
  fs::remove_all(a);
  fs::remove_all(b);
}

}  // namespace
}  // namespace zelmo::installer
