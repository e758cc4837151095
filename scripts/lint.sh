#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every file of src/ that the
# default build compiles, two at a time, and prints the findings followed by a
# count per check. Exits non-zero when there is any finding or a file cannot be
# analysed. Slow (minutes), so it is `make lint` and not part of `make test`.
# Usage: scripts/lint.sh [BUILD_DIR]   (default build/default, configured)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/default}"

runner="$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy || true)"
if [[ -z "$runner" || -z "$tidy" ]]; then
  echo "lint: run-clang-tidy and clang-tidy not found; install clang-tidy" >&2
  exit 2
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "lint: $build/compile_commands.json missing; run cmake --preset default" >&2
  exit 2
fi

# Only the files of src/ (the tests beside the code included), whatever the
# checkout's own path contains.
files_re="^$(printf '%s' "$root" | sed 's/[]\\^$.*+?(){}|[]/\\&/g')/src/"

out="$(mktemp)"
trap 'rm -f "$out" "$out.dedup"' EXIT
status=0
"$runner" -quiet -j 2 -clang-tidy-binary "$tidy" -p "$build" "$files_re" >"$out" 2>&1 || status=$?

# A header included by several files is reported once per file: print each
# finding once, with the build's layer views (symlinks into src/) shown as src/.
# clang-tidy colours its output; the colours are dropped so that the file
# names can be matched.
sed -E 's/\x1b\[[0-9;]*m//g' "$out" |
  { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; } |
  sed -E "s#$build/layers/[a-z_]+/#$root/src/#g" |
  awk -v tidy="$tidy" '
    index($0, tidy " ") == 1 { next }
    /^\/.*: (warning|error): / { if (seen[$0]++) { skip = 1; next } skip = 0 }
    !skip { print }' >"$out.dedup"
mv "$out.dedup" "$out"
cat "$out"

findings="$(grep -cE '^/.*: (warning|error): ' "$out" || true)"
if ((findings > 0)); then
  echo
  echo "lint: $findings findings by check:"
  grep -oE '^/.*: (warning|error): .*\[[a-z0-9.,-]+\]$' "$out" |
    sed -E 's/.*\[([a-z0-9.,-]+)\]$/\1/' | sort | uniq -c | sort -rn
  exit 1
fi
if ((status != 0)); then
  echo "lint: clang-tidy failed (exit $status)" >&2
  exit "$status"
fi
echo "lint: no findings"
