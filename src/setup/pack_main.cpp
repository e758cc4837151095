// zelmo_pack: the build's tool that turns the installer program and a bundle
// folder (installer_ui.html, app_version.txt, payload/) into the one
// self-unpacking installer file.
//   zelmo_pack STUB FOLDER OUT
#include <iostream>

#include "installer/bundle.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zelmo_pack STUB FOLDER OUT" << std::endl;
    return 2;
  }
  try {
    zelmo::installer::pack_bundle(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "zelmo_pack: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
