/*
 * Tells a browser's own page load from other requests by method and path, and holds the constant
 * HTML document meant for it.
 */
#include "web/http/token_page.h"

namespace zelmo {

bool wants_token_page(std::string_view method, std::string_view path) {
  // Both matches are exact and case-sensitive, so "/?token=x" with its query still attached gives
  // false.
  return (method == "GET" || method == "HEAD") && path == "/";
}

// A namespace-level const is local to its unit by default; the header's extern declaration is what
// lets other units link to it.
const std::string_view TOKEN_PAGE = R"(<!doctype html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width">
<title>ゼルモ — このアドレスでは開けません</title>
<style>
body { font-family: "Yu Gothic UI", "Meiryo", "Noto Sans CJK JP", sans-serif; color: #1f2328;
       background: #f6f7f9; margin: 0; }
main { max-width: 36em; margin: 12vh auto; padding: 24px 28px; background: #fff;
       border: 1px solid #d8dce2; border-radius: 8px; line-height: 1.7; }
h1 { font-size: 1.25em; margin: 0 0 .6em; }
code { background: #eef1f4; padding: 1px 4px; border-radius: 3px; white-space: nowrap; }
</style>
</head>
<body>
<main>
<h1>このアドレスでは開けません</h1>
<p>ゼルモの画面は、起動したときに表示されたアドレス（<code>http://127.0.0.1:番号/?token=…</code>）で開いてください。</p>
<p>アドレスが分からないときは、ゼルモを起動し直して、表示されたアドレスをそのままブラウザーに貼り付けてください。</p>
</main>
</body>
</html>
)";

}  // namespace zelmo
