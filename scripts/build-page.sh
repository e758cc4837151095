#!/usr/bin/env bash
# Builds the user interface page into dist/_internal/zelmo.html, the help
# screen's FAQ tab into dist/_internal/faq_ui.html, and the installer window's
# page into dist/installer/installer_ui.html.
# Safe to run on every build: it installs the page's npm packages only when
# they are missing or older than the lock file, and skips the build when the
# page is already newer than all of its sources.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
page="$root/page"
out="$root/dist/_internal/zelmo.html"
faq_out="$root/dist/_internal/faq_ui.html"
installer_out="$root/dist/installer/installer_ui.html"

if ! command -v npm >/dev/null 2>&1; then
  echo "build-page: npm not found; install Node.js 20 or newer" >&2
  exit 1
fi

cd "$page"

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  echo "build-page: installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error
  # npm ci leaves the folder's own time alone when nothing in it changed.
  touch node_modules
fi

# One build makes all three files (the installer's page uses the bridge client
# in src too), so it is skipped only when all exist and none is older than any
# source of any.
if [ -f "$out" ] && [ -f "$faq_out" ] && [ -f "$installer_out" ]; then
  newer=""
  for built in "$out" "$faq_out" "$installer_out"; do
    newer="$(find src faq installer index.html package.json package-lock.json \
      vite.config.ts vite.faq.config.ts vite.installer.config.ts tsconfig.json \
      -newer "$built" -print -quit 2>/dev/null || true)"
    if [ -n "$newer" ]; then break; fi
  done
  if [ -z "$newer" ]; then
    echo "build-page: $out, $faq_out and $installer_out are up to date"
    exit 0
  fi
fi

npm run build --silent
