#!/usr/bin/env bash
# Checks that every file of scripts/format-files.sh is formatted as
# `make format` would leave it; lists the files that are not and fails.
# Run by CTest as format_check (label unit). Changes nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/format-files.sh"
require_formatters
cd "$root"

mapfile -t cpp < <(cpp_files)
mapfile -t page < <(page_files)

# --dry-run reports each place that would change as
# "FILE:LINE:COL: error: code should be clang-formatted"; anything else on a
# failed run is clang-format's own error.
cpp_status=0
cpp_report="$("$clang_format" --style=file --dry-run "${cpp[@]}" 2>&1)" || cpp_status=$?
cpp_differ="$(grep -E ': (error|warning): code should be clang-formatted' <<<"$cpp_report" |
  sed -E 's/:[0-9]+:[0-9]+: .*//' | uniq || true)"
if [[ -z "$cpp_differ" && ($cpp_status -ne 0 || -n "$cpp_report") ]]; then
  printf '%s\n' "$cpp_report" >&2
  echo "check-format: clang-format failed" >&2
  exit 2
fi

# --list-different prints the files that would change and exits 1 when there
# are any; exit 2 is Prettier's own error.
page_status=0
page_differ="$("$prettier" --config "$prettier_config" --list-different "${page[@]}")" ||
  page_status=$?
if ((page_status > 1)); then
  echo "check-format: prettier failed (exit $page_status)" >&2
  exit 2
fi

differ=()
[[ -n "$cpp_differ" ]] && mapfile -t -O 0 differ <<<"$cpp_differ"
[[ -n "$page_differ" ]] && mapfile -t -O "${#differ[@]}" differ <<<"$page_differ"
if ((${#differ[@]} > 0)); then
  echo "check-format: ${#differ[@]} files are not formatted; run make format:"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "check-format: all files formatted"
