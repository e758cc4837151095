#include "shell/shell_menu.h"

namespace zelmo {

std::unique_ptr<MenuProvider> make_desktop_menu_provider() {
  throw ShellMenuError("右クリックメニューはまだ使えません");
}

}  // namespace zelmo
