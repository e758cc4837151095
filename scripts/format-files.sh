# The files the house formats own and the formatters themselves; sourced by
# scripts/format.sh and scripts/check-format.sh so both always agree.
# C++ (clang-format with .clang-format): src/, tests/, bench/.
# Page (Prettier with page/.prettierrc): page/src/ and the browser tests.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# clang-format 14 is the reference: another version formats some lines
# differently, and the check would then disagree with the formatter.
clang_format="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
# Prettier comes from the page's npm packages (scripts/build-page.sh installs
# them), so its version is the lock file's.
prettier="$root/page/node_modules/.bin/prettier"
prettier_config="$root/page/.prettierrc.json"

# Prints the C++ files, one per line, relative to the root.
cpp_files() {
  (cd "$root" && find src tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) |
    LC_ALL=C sort)
}

# Prints the page's files, one per line, relative to the root.
page_files() {
  (cd "$root" && find page/src -type f \( -name '*.ts' -o -name '*.tsx' \) &&
    find tests/e2e tests/wine -type f -name '*.mjs') | LC_ALL=C sort
}

require_formatters() {
  if [[ -z "$clang_format" ]]; then
    echo "${0##*/}: clang-format not found; run scripts/install-deps.sh" >&2
    exit 2
  fi
  if [[ ! -x "$prettier" ]]; then
    echo "${0##*/}: $prettier missing; run scripts/build-page.sh" >&2
    exit 2
  fi
}
