// expat fed from the zip stream; exceptions of the handler cross the C
// parser as a stored exception, never by unwinding through it.
#include "search/workbook_xml.h"

#include <expat.h>

#include <memory>
#include <stdexcept>

namespace zelmo {
namespace {

// With namespace processing on, expat joins the namespace and the local name
// with this separator.
constexpr char NS_SEPARATOR = '\x01';

struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

struct Context {
  XML_Parser parser;
  BookXmlHandler* handler;
  std::exception_ptr failure;
};

template <typename F>
void guarded(void* data, F&& call) {
  auto* context = static_cast<Context*>(data);
  if (context->failure) return;
  try {
    call(*context->handler);
  } catch (...) {
    context->failure = std::current_exception();
  }
  if (context->failure || context->handler->stopped()) XML_StopParser(context->parser, XML_FALSE);
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
  guarded(data, [&](BookXmlHandler& h) { h.start(local_name(name), attrs); });
}

void XMLCALL on_end(void* data, const XML_Char* name) {
  guarded(data, [&](BookXmlHandler& h) { h.end(local_name(name)); });
}

void XMLCALL on_text(void* data, const XML_Char* text, int len) {
  guarded(data, [&](BookXmlHandler& h) {
    h.text(std::string_view(text, static_cast<std::size_t>(len)));
  });
}

}  // namespace

std::string_view local_name(std::string_view name) {
  const std::size_t cut = name.find_last_of(NS_SEPARATOR);
  if (cut != std::string_view::npos) return name.substr(cut + 1);
  // A prefix whose namespace is not declared stays in the name.
  const std::size_t colon = name.find_last_of(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* attr(const char** attrs, std::string_view wanted) {
  for (; attrs != nullptr && attrs[0] != nullptr; attrs += 2) {
    if (local_name(attrs[0]) == wanted) return attrs[1];
  }
  return nullptr;
}

bool parse_part(const BookZip& zip, const std::string& part, BookXmlHandler& handler) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS(nullptr, NS_SEPARATOR));
  if (!parser) throw std::runtime_error("XML parser: out of memory");
  Context context{parser.get(), &handler, nullptr};
  XML_SetUserData(parser.get(), &context);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);

  auto fail = [&]() {
    if (context.failure) std::rethrow_exception(context.failure);
    throw std::runtime_error(part + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())) +
                             " (line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                             ")");
  };
  bool stopped = false;
  zip.stream(part, [&](std::string_view chunk) {
    // Chunks are at most BookZip::CHUNK_SIZE, far below int's range.
    if (XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE) ==
        XML_STATUS_ERROR) {
      if (context.failure || !handler.stopped()) fail();
      stopped = true;
      return false;
    }
    return true;
  });
  if (stopped) return false;
  if (XML_Parse(parser.get(), nullptr, 0, XML_TRUE) == XML_STATUS_ERROR) {
    if (context.failure || !handler.stopped()) fail();
    return false;
  }
  return !handler.stopped();
}

}  // namespace zelmo
