// Mail handed to a real SMTP server on loopback (aiosmtpd): plain, with a
// login, STARTTLS and SMTPS against a certificate made for the test, the
// message read back as it arrived; and the password looked for everywhere a
// send leaves something.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "feedback/delivery_error.h"
#include "feedback/feedback.h"
#include "feedback/feedback_send.h"
#include "support/child_process.h"
#include "support/http_endpoint.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::HttpEndpoint;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

const std::string USER = "zelmo-user";
// Holds no quote, backslash or non-ASCII character: a JSON dump leaves it unchanged, so the
// substring searches below would find it.
const std::string PASSWORD = "Qx7%kP9_unique-secret!";

// Arguments arrive in the order mode, mail folder, certificate, key, user, password. Binding to
// port 0 finds a free port, which is printed after READY once the controller runs. A mail goes to
// .tmp first and is then renamed, so a reader does not meet a half-written mailN.json; N is the
// count of mails already there, which numbers them from 0 without gaps. The certificate is loaded
// in every mode, plain too. The process runs until it is ended from outside.
const char* SERVER = R"PY(import asyncio, email, email.policy, json, os, socket, ssl, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

mode, outdir, cert, key, user, password = sys.argv[1:7]

class Handler:
    async def handle_DATA(self, server, session, envelope):
        m = email.message_from_bytes(envelope.content, policy=email.policy.default)
        parts = list(m.iter_parts()) if m.is_multipart() else [m]
        record = {
            'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos,
            'authenticated': bool(session.authenticated),
            'subject': str(m['subject']), 'from': str(m['from']), 'to': str(m['to']),
            'cc': str(m['cc']) if m['cc'] else None, 'unsent': m['x-unsent'],
            'body': parts[0].get_content(),
            'attachments': [p.get_filename() for p in parts[1:]],
            'raw': envelope.content.decode('utf-8', 'replace'),
        }
        n = len([f for f in os.listdir(outdir) if f.startswith('mail')])
        tmp = os.path.join(outdir, '.tmp')
        with open(tmp, 'w') as f:
            json.dump(record, f)
        os.rename(tmp, os.path.join(outdir, 'mail%d.json' % n))
        return '250 OK'

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    return AuthResult(success=ok, handled=False)

ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
kwargs = {}
if mode == 'auth':
    kwargs = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)
elif mode == 'starttls':
    kwargs = dict(tls_context=ctx, require_starttls=True)
elif mode == 'smtps':
    kwargs = dict(ssl_context=ctx)
s = socket.socket()
s.bind(('127.0.0.1', 0))
port = s.getsockname()[1]
s.close()
c = Controller(Handler(), hostname='127.0.0.1', port=port, **kwargs)
c.start()
print('READY %d' % port, flush=True)
while True:
    time.sleep(3600)
)PY";

// One aiosmtpd server in `mode` (plain, auth, starttls, smtps) that writes
// each mail it takes, parsed, as mailN.json into `dir`.
class SmtpServer {
 public:
  // A failed openssl run or a missing READY line leaves port() at 0, and the tests check for that
  // before they send. Only the path of the TempDir is kept; the folder itself belongs to the
  // caller.
  SmtpServer(const TempDir& dir, const std::string& mode) : dir_(dir.path()) {
    fs::create_directories(dir_ / "mail");
    write_bytes(dir_ / "server.py", SERVER);
    if (!fs::exists(dir_ / "cert.pem")) {
      const std::string command =
          "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
          "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
          (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() +
          "' >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) return;
    }
    child_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", (dir_ / "server.py").string(), mode,
                                 (dir_ / "mail").string(), (dir_ / "cert.pem").string(),
                                 (dir_ / "key.pem").string(), USER, PASSWORD},
        std::map<std::string, std::string>{});
    // aiosmtpd answers its own test connection before it says it is ready.
    const std::optional<std::string> line = child_->read_line(60s);
    // READY and its blank are 6 characters, so "READY 40123" gives 40123. No line within 60
    // seconds leaves the port at 0.
    if (line && line->starts_with("READY ")) port_ = std::stoi(line->substr(6));
  }

  int port() const { return port_; }
  std::string ca_file() const { return (dir_ / "cert.pem").string(); }

  // The mails taken so far.
  std::vector<json> mails() const {
    // Stops at the first number without a file, which works because the server numbers its mails
    // without gaps. The folder is read anew on each call.
    std::vector<json> out;
    for (int i = 0; fs::exists(dir_ / "mail" / ("mail" + std::to_string(i) + ".json")); ++i)
      out.push_back(
          json::parse(read_bytes(dir_ / "mail" / ("mail" + std::to_string(i) + ".json"))));
    return out;
  }

 private:
  fs::path dir_;
  std::unique_ptr<ChildProcess> child_;
  int port_ = 0;
};

// The security word goes in untouched, so that the cases also test how it is read. No sender is
// set here.
Settings smtp_settings(int port, const std::string& security, const std::string& user,
                       const std::string& password) {
  Settings s;
  s.smtp_server = "127.0.0.1";
  s.smtp_port = std::to_string(port);
  s.smtp_security = security;
  s.smtp_user = user;
  s.smtp_password = password;
  return s;
}

TEST(SmtpDelivery, EachSecurityModeDeliversAndChecksTheServer) {
  TempDir files;
  write_bytes(files / "画面.png", "\x89PNG\r\n\x1a\n");
  const std::vector<StoredImage> attachments = {{files / "画面.png", "画面.png", "image/png"}};
  struct Case {
    const char* mode;
    const char* security;
    std::string user;
    std::string password;
    // False leaves curl with the system's certificates, where the one made for the test is
    // unknown.
    bool trust_test_ca;
    const char* failure_kind;  // null: delivered
  };
  // A word such as なし means no encryption, as does an empty one. STARTTLS and SMTPS each run
  // twice: with the test certificate trusted the mail is delivered, without it the send must fail
  // as TLS. The wrong password must fail as 認証.
  const std::vector<Case> cases = {
      {"plain", "なし", "", "", false, nullptr},  {"auth", "", USER, PASSWORD, false, nullptr},
      {"auth", "", USER, "wrong", false, "認証"}, {"starttls", "STARTTLS", "", "", true, nullptr},
      {"starttls", "tls", "", "", false, "TLS"},  {"smtps", "SSL", "", "", true, nullptr},
      {"smtps", "smtps", "", "", false, "TLS"},
  };
  for (const Case& c : cases) {
    // A fresh folder and server for each case, so that the count of mails below covers this send
    // alone.
    TempDir dir;
    SmtpServer server(dir, c.mode);
    ASSERT_NE(server.port(), 0) << c.mode;
    TransportOptions options;
    // Generous: a loaded machine must not turn a slow answer into a failure.
    options.limit_sec = 120;
    if (c.trust_test_ca) options.ca_file = server.ca_file();
    const Settings s = smtp_settings(server.port(), c.security, c.user, c.password);
    const std::string what = std::string(c.mode) + " " + c.security + " " + c.password;
    try {
      const std::string message =
          _send_smtp("[不具合] ゼルモ v1.0 保存できない", "宛先 <to@example.jp>, b@example.jp",
                     "cc@example.jp", "本文です。\n二行目\n", attachments, s, "", options);
      // Reached only when the send did not throw, so a case that names a failure kind ends here.
      ASSERT_EQ(c.failure_kind, nullptr) << what << ": delivered";
      EXPECT_EQ(message, "メールを送信しました（to@example.jp, b@example.jp, cc@example.jp）");
    } catch (const DeliveryError& e) {
      ASSERT_NE(c.failure_kind, nullptr) << what << ": " << e.kind() << ": " << e.what();
      EXPECT_EQ(e.kind(), c.failure_kind) << what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find(PASSWORD), std::string::npos);
      // A refused login or certificate has to stop the send before the server takes a message.
      EXPECT_TRUE(server.mails().empty()) << what;
      continue;
    }
    const std::vector<json> mails = server.mails();
    ASSERT_EQ(mails.size(), 1u) << what;
    const json& m = mails[0];
    // Without a sender setting the login name, else the recipients, sends.
    const std::string sender = c.user.empty() ? "to@example.jp" : USER;
    EXPECT_EQ(m["mail_from"], sender) << what;
    // The envelope has bare addresses, copies after the main recipients; the display name stays in
    // the To header.
    EXPECT_EQ(m["rcpt_tos"], json({"to@example.jp", "b@example.jp", "cc@example.jp"})) << what;
    EXPECT_EQ(m["authenticated"], !c.user.empty()) << what;
    EXPECT_EQ(m["subject"], "[不具合] ゼルモ v1.0 保存できない");
    EXPECT_EQ(m["to"], "宛先 <to@example.jp>, b@example.jp");
    EXPECT_EQ(m["cc"], "cc@example.jp");
    EXPECT_TRUE(m["unsent"].is_null());
    // The LF line ends of the input arrive as CR LF.
    EXPECT_EQ(m["body"], "本文です。\r\n二行目\r\n");
    EXPECT_EQ(m["attachments"], json({"画面.png"}));
  }
}

// Everything a send leaves behind, searched for the password: the saved
// copies, the log, the answers, the mail that arrived and the Teams request.
TEST(SmtpDelivery, PasswordAppearsNowhereButInTheLogin) {
  TempDir here;
  // Kept apart from the application's folder, so the server's own files are not among those
  // searched.
  TempDir server_dir;
  SmtpServer server(server_dir, "auth");
  ASSERT_NE(server.port(), 0);
  HttpEndpoint teams(200, "1");
  // A proxy set in the environment must not catch the requests to the loopback endpoint.
  ScopedEnv no_proxy("no_proxy", std::string("127.0.0.1,localhost"));
  fs::create_directories(here / "_internal");
  reset_settings();
  use_context(AppContext(here.path()));

  std::vector<std::string> answers;
  // The wrong password starts with the right one, so one search for PASSWORD finds either. Each
  // round adds two answers: 0 and 1 come from the accepted login, 2 and 3 from the refused one.
  for (const std::string& password : {PASSWORD, PASSWORD + "-wrong"}) {
    // The wrong one is refused: the failure's text and the log are searched too.
    write_bytes(here / "feedback.ini",
                "[settings]\nmail_method = smtp\nmail_to = to@example.jp\n"
                "smtp_server = 127.0.0.1\nsmtp_port = " +
                    std::to_string(server.port()) + "\nsmtp_user = " + USER +
                    "\nsmtp_password = " + password + "\nteams_url = " + teams.url() +
                    "\nsave_dir = " + path_to_utf8(here / "copies") + "\n");
    const json payload = {{"title", "保存できない"},
                          {"body", "本文"},
                          {"images", {{{"name", "a.png"}, {"data", "iVBORw0KGgo="}}}},
                          {"targets", {{"mail", true}, {"teams", true}}}};
    answers.push_back(send(payload).dump());
    answers.push_back(info().dump());
  }
  // One mail from two sends: the refused login delivered nothing.
  ASSERT_EQ(server.mails().size(), 1u);
  EXPECT_NE(answers[0].find("メールを送信しました"), std::string::npos) << answers[0];
  EXPECT_NE(answers[2].find("メールを送れません: 認証: "), std::string::npos) << answers[2];
  for (const std::string& a : answers) EXPECT_EQ(a.find(PASSWORD), std::string::npos) << a;
  // The record includes the raw message, so the search covers its headers as well.
  for (const json& m : server.mails()) EXPECT_EQ(m.dump().find(PASSWORD), std::string::npos);
  for (const auto& r : teams.requests()) EXPECT_EQ(r.body.find(PASSWORD), std::string::npos);
  // The copies folder lies inside the other one and is walked twice. Naming it by itself makes the
  // iterator throw if that folder was not made.
  for (const fs::path& folder : {here / "copies", here.path()}) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      // The settings file holds the password because the test wrote it there.
      if (!e.is_regular_file() || e.path().filename() == "feedback.ini") continue;
      EXPECT_EQ(read_bytes(e.path()).find(PASSWORD), std::string::npos) << e.path();
    }
  }
  // The searched files are really there: the log took the failed send.
  EXPECT_NE(read_bytes(here / "zelmo_app.log").find("[feedback]"), std::string::npos);
  // Later tests in the same process must not start from this test's settings.
  reset_settings();
}

}  // namespace
}  // namespace zelmo::feedback
