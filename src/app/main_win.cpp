// zelmo_app on Windows: the command line arrives as UTF-16 (wmain), whatever
// the system's code page, and the program takes it as UTF-8.
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/text.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    args.push_back(zelmo::from_utf16(std::u16string(arg.begin(), arg.end())));
  }
  return zelmo::run_zelmo(args);
}
