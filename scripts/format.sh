#!/usr/bin/env bash
# Formats every C++ file with clang-format and the page's TypeScript and the
# browser tests with Prettier, in place (`make format`). The file lists are in
# scripts/format-files.sh; scripts/check-format.sh checks the same files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/format-files.sh"
require_formatters
cd "$root"

mapfile -t cpp < <(cpp_files)
mapfile -t page < <(page_files)
# A second pass: clang-format 14 sometimes settles a braced list with a trailing
# comment only on the next run, and the check compares against a single run.
"$clang_format" --style=file -i "${cpp[@]}"
"$clang_format" --style=file -i "${cpp[@]}"
"$prettier" --config "$prettier_config" --log-level warn --write "${page[@]}"
