// The zip package of a workbook through libzip, from memory and read-only.
#include "search/workbook_zip.h"

#include <zip.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace zelmo {
namespace {

// What Excel writes for a password-protected workbook (and for the old .xls
// format): an OLE compound file, recognised by its signature.
constexpr std::string_view OLE_SIGNATURE = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::string zip_error_text(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

struct ZipFileCloser {
  void operator()(zip_file_t* file) const {
    // Only a part left before its end closes here: its checksum cannot be
    // known, and nothing was written, so the result changes nothing.
    if (file != nullptr) zip_fclose(file);
  }
};

}  // namespace

BookZip::BookZip(std::string_view bytes) {
  if (bytes.substr(0, OLE_SIGNATURE.size()) == OLE_SIGNATURE) {
    throw std::runtime_error("password-protected or old-format workbook (not a zip package)");
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) throw std::runtime_error("zip: " + zip_error_text(&error));
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    zip_source_free(source);
    throw std::runtime_error("not a workbook package: " + zip_error_text(&error));
  }
  zip_error_fini(&error);
}

BookZip::~BookZip() {
  // Read-only: nothing is written back, so discarding cannot lose data.
  if (archive_ != nullptr) zip_discard(archive_);
}

std::int64_t BookZip::locate(const std::string& part) const {
  // Part names are compared without case, as the package format asks.
  return zip_name_locate(archive_, part.c_str(), ZIP_FL_NOCASE);
}

bool BookZip::has(const std::string& part) const { return locate(part) >= 0; }

std::uint64_t BookZip::size(const std::string& part) const {
  const std::int64_t index = locate(part);
  if (index < 0) throw std::runtime_error("part missing: " + part);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0) {
    throw std::runtime_error(part + ": " + zip_strerror(archive_));
  }
  return stat.size;
}

void BookZip::stream(const std::string& part, const Chunk& on_chunk) const {
  const std::int64_t index = locate(part);
  if (index < 0) throw std::runtime_error("part missing: " + part);
  std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
  if (!file) throw std::runtime_error(part + ": " + zip_strerror(archive_));
  std::vector<char> buffer(CHUNK_SIZE);
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
    if (got < 0) throw std::runtime_error(part + ": " + zip_file_strerror(file.get()));
    if (got == 0) {
      // Read to its end: closing reports a checksum that does not match.
      const int closed = zip_fclose(file.release());
      if (closed != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closed);
        throw std::runtime_error(part + ": " + zip_error_text(&error));
      }
      return;
    }
    if (!on_chunk(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return;
  }
}

}  // namespace zelmo
