// The loopback server's port kept between runs in a small file in the program
// folder, so that the page keeps its address and with it the browser's storage
// for the page (column widths, the last tabs). Called on the main thread at
// start-up; each call reads or writes the file once.
#pragma once

#include <filesystem>
#include <optional>

#include "common/app_context.h"

namespace zelmo {

inline constexpr const char* SERVE_PORT_FILE = "zelmo_serve_port.txt";

// The file's place: beside the program.
std::filesystem::path serve_port_file(const AppContext& ctx);

// The port the last run served on, or nothing when none is kept or the file
// holds no port (1 to 65535).
std::optional<int> remembered_port(const AppContext& ctx);

// Keeps `port` for the next run. A failure is logged and otherwise harmless:
// the next run takes a free port.
void remember_port(const AppContext& ctx, int port);

}  // namespace zelmo
