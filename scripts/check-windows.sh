#!/usr/bin/env bash
# Compiles every Windows platform file with mingw-w64 (syntax only), so Windows
# code cannot rot while the program is built and run on Linux.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/mingw}
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "$cxx is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

# Header-only libraries from Debian are offered through a private include
# folder: adding /usr/include itself would drag in the Linux C library.
mkdir -p "$work/include"
ln -sfn /usr/include/nlohmann "$work/include/nlohmann"

mapfile -t files < <(cd "$root" && find src -name '*_win.cpp' | sort)
status=0
for f in "${files[@]}"; do
  if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -DUNICODE -D_UNICODE \
       -I"$root/src" -I"$work/include" "$root/$f"; then
    echo "FAILED: $f" >&2
    status=1
  fi
done
echo "checked ${#files[@]} Windows platform files"
exit $status
