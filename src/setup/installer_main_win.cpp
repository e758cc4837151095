// zelmo_setup on Windows: the command line arrives as UTF-16 (wmain).
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/text.h"
#include "setup/installer_app.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    args.push_back(zelmo::from_utf16(std::u16string(arg.begin(), arg.end())));
  }
  return zelmo::setup::installer_main(zelmo::executable_path(), args);
}
