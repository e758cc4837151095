// The zip package of a workbook, opened read-only from the bytes in memory,
// and the streaming of one part in chunks. Used by the workbook reader on the
// searching thread; one object per reading, never shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct zip;

namespace zelmo {

class BookZip {
 public:
  // Chunks handed to a reader of one part; answers false to stop reading.
  using Chunk = std::function<bool(std::string_view chunk)>;
  // Bytes of one read, so that a sheet never sits whole in memory.
  static constexpr std::size_t CHUNK_SIZE = 64 * 1024;

  // `bytes` must outlive the object. Throws std::runtime_error when the bytes
  // are not a readable zip package (a password-protected workbook is an OLE
  // compound file, not a zip).
  explicit BookZip(std::string_view bytes);
  ~BookZip();
  BookZip(const BookZip&) = delete;
  BookZip& operator=(const BookZip&) = delete;

  // Whether the package holds a part of that name (as in "xl/workbook.xml").
  bool has(const std::string& part) const;
  // The uncompressed size of a part; throws when it is missing.
  std::uint64_t size(const std::string& part) const;
  // Hands the part's bytes to `on_chunk` in pieces of at most CHUNK_SIZE.
  // Throws std::runtime_error when the part is missing or cannot be read
  // whole (damaged data, bad checksum).
  void stream(const std::string& part, const Chunk& on_chunk) const;

 private:
  std::int64_t locate(const std::string& part) const;
  zip* archive_ = nullptr;
};

}  // namespace zelmo
