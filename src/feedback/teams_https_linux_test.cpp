// The Teams request over HTTPS to a real server on loopback, with
// certificates made for the test: trusted only when its authority is given,
// and only for the name it was made for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "feedback/delivery_error.h"
#include "feedback/http_post.h"
#include "support/http_endpoint.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

using testing::HttpEndpoint;
using testing::TempDir;

// A self-signed certificate (its own authority) for `names`.
bool make_certificate(const TempDir& dir, const std::string& names) {
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=test -addext "
      "subjectAltName=" +
      names + " -keyout '" + (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
      "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(TeamsHttps, PeerAndNameAreChecked) {
  struct Case {
    const char* names;
    bool trust;
    const char* failure_kind;  // null: posted
  };
  const std::vector<Case> cases = {
      {"IP:127.0.0.1", true, nullptr},
      {"IP:127.0.0.1", false, "TLS"},
      {"DNS:teams.example", true, "TLS"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(make_certificate(dir, c.names));
    HttpEndpoint teams((dir / "cert.pem").string(), (dir / "key.pem").string(), 200, "1");
    HttpPost post{teams.url("/hook", "https"),
                  "{\"text\":\"x\"}",
                  "application/json",
                  "ZelmoFeedback/1.2",
                  "",
                  c.trust ? (dir / "cert.pem").string() : "",
                  120};
    const std::string what = std::string(c.names) + (c.trust ? " trusted" : "");
    try {
      const HttpAnswer answer = http_post(post);
      ASSERT_EQ(c.failure_kind, nullptr) << what << ": posted";
      EXPECT_EQ(answer.status, 200);
      ASSERT_EQ(teams.requests().size(), 1u);
      EXPECT_EQ(teams.requests()[0].body, "{\"text\":\"x\"}");
    } catch (const DeliveryError& e) {
      ASSERT_NE(c.failure_kind, nullptr) << what << ": " << e.kind() << ": " << e.what();
      EXPECT_EQ(e.kind(), c.failure_kind) << what << ": " << e.what();
      EXPECT_TRUE(teams.requests().empty());
    }
  }
}

}  // namespace
}  // namespace zelmo::feedback
