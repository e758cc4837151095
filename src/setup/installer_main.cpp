// zelmo_setup: the installer, one file that carries the program folder.
#include <string>
#include <vector>

#include "common/app_context.h"
#include "setup/installer_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return zelmo::setup::installer_main(zelmo::executable_path(), args);
}
