#include <exception>
#include <string>
#include <thread>

#include "common/app_context.h"
#include "files/shell_open.h"
#include "search/grep_open.h"

namespace zelmo {

// No spreadsheet program here can be driven to a cell, so the workbook opens
// in the desktop's program for it, and the log says why no cell is selected.
void excel_goto(const std::string& path, const std::string& sheet, const std::string& cell) {
  (void)sheet;
  (void)cell;
  std::thread([path] {
    try {
      const AppContext ctx = AppContext::for_executable();
      ctx.log("[grep] Excel のセル選択はこの環境では使えません（既定のアプリで開きます）: " + path);
      if (std::string error = shell_open(path); !error.empty()) ctx.log("[grep] " + error);
    } catch (const std::exception&) {
      // Nobody waits for this thread; the page has its answer already.
    }
  }).detach();
}

}  // namespace zelmo
