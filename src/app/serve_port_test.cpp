// The loopback server's port kept in the program folder between runs.
#include "app/serve_port.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::TempDir;

TEST(ServePort, NothingIsKeptAtFirst) {
  TempDir dir;
  AppContext ctx(dir.path());
  EXPECT_EQ(remembered_port(ctx), std::nullopt);
}

TEST(ServePort, KeptPortIsReadBack) {
  TempDir dir;
  AppContext ctx(dir.path());
  remember_port(ctx, 51234);
  EXPECT_EQ(serve_port_file(ctx), dir.path() / "zelmo_serve_port.txt");
  EXPECT_EQ(remembered_port(ctx), 51234);
  // The second write has to replace the first. Appended text would read "51234\r\n8080\r\n", which
  // is not one number.
  remember_port(ctx, 8080);
  EXPECT_EQ(remembered_port(ctx), 8080);
}

TEST(ServePort, FileWithoutAPortKeepsNone) {
  struct Case {
    const char* text;
    std::optional<int> port;
  };
  // The accepted range ends at 1 and 65535, so 0 and 65536 lie just outside it. Blanks around a
  // number are trimmed, but the one inside "12 34" makes the text no number.
  const Case cases[] = {
      {"", std::nullopt},      {"abc", std::nullopt}, {"0", std::nullopt},
      {"65536", std::nullopt}, {"-5", std::nullopt},  {"12 34", std::nullopt},
      {" 4321 \r\n", 4321},    {"65535", 65535},      {"1", 1},
  };
  TempDir dir;
  AppContext ctx(dir.path());
  for (const Case& c : cases) {
    // All cases share one expectation, so the trace tells which text failed.
    SCOPED_TRACE(c.text);
    testing::write_bytes(serve_port_file(ctx), c.text);
    EXPECT_EQ(remembered_port(ctx), c.port);
  }
}

}  // namespace
}  // namespace zelmo
