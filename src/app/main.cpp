// zelmo_app: the main program. For now it reads its settings and logs its
// start; the window and the bridge come on top of this.
#include <cstdio>

#include "app/settings.h"
#include "app/version.h"
#include "common/app_context.h"
#include "common/file_io.h"

int main() {
  const zelmo::AppContext ctx = zelmo::AppContext::for_executable();
  const zelmo::IniResult ini = zelmo::read_ini(ctx);
  ctx.log(std::string("[start] v") + zelmo::APP_VERSION + " " + zelmo::APP_BUILD +
          " ini=" + zelmo::path_to_utf8(zelmo::ini_path(ctx)));
  std::printf("%s %s\n", zelmo::APP_NAME, zelmo::version_text().c_str());
  std::printf("設定: %s（お気に入り %zu 件）\n", zelmo::path_to_utf8(zelmo::ini_path(ctx)).c_str(),
              ini.favorites.size());
  return 0;
}
