// Streaming XML of workbook parts: an expat parser fed chunk by chunk that
// hands element starts, ends and text to a handler by local name (the
// namespace prefix dropped, so strict and transitional files read alike).
// One parser per part on the searching thread.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "search/workbook_zip.h"

namespace zelmo {

class BookXmlHandler {
 public:
  virtual ~BookXmlHandler() = default;
  // `attrs` is expat's list of qualified name, value pairs ending in null;
  // look values up with `attr`.
  virtual void start(std::string_view name, const char** attrs) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view text) = 0;
  // Asks the parser to stop after the current event.
  void stop() { stop_ = true; }
  bool stopped() const { return stop_; }

 private:
  bool stop_ = false;
};

// The value of the attribute with that local name, or null.
const char* attr(const char** attrs, std::string_view local_name);

// The local part of a qualified name.
std::string_view local_name(std::string_view name);

// Parses the part `part` of `zip` with `handler`, chunk by chunk. Returns
// false when the handler stopped the parse. Throws std::runtime_error for a
// part that is missing, unreadable or not well-formed XML, and passes on any
// exception the handler throws.
bool parse_part(const BookZip& zip, const std::string& part, BookXmlHandler& handler);

}  // namespace zelmo
