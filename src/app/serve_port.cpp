/*
 * Keeps one port as decimal text and checks it again on reading, so text that is not a port counts
 * as nothing kept. A FileError in either direction ends in the log and does not reach the caller.
 */
#include "app/serve_port.h"

#include <string>

#include "common/file_io.h"
#include "common/text.h"

namespace zelmo {

std::filesystem::path serve_port_file(const AppContext& ctx) {
  return ctx.here() / SERVE_PORT_FILE;
}

std::optional<int> remembered_port(const AppContext& ctx) {
  std::optional<std::string> text;
  try {
    text = read_file(serve_port_file(ctx));
  } catch (const FileError& e) {
    ctx.log(std::string("[serve] 前回の番号を読めません: ") + e.what());
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  // The trim drops the line end that remember_port() adds: "8080\r\n" parses as 8080.
  const auto port = parse_int(trim(utf8_lenient(*text)));
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return static_cast<int>(*port);
}

void remember_port(const AppContext& ctx, int port) {
  try {
    write_file_atomic(serve_port_file(ctx), std::to_string(port) + "\r\n");
  } catch (const FileError& e) {
    ctx.log(std::string("[serve] 番号を残せません: ") + e.what());
  }
}

}  // namespace zelmo
