#!/usr/bin/env bash
# Builds the user interface page into dist/_internal/zelmo.html.
# Safe to run on every build: it installs the page's npm packages only when
# they are missing or older than the lock file, and skips the build when the
# page is already newer than all of its sources.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
page="$root/page"
out="$root/dist/_internal/zelmo.html"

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

if [ -f "$out" ]; then
  newer="$(find src index.html package.json package-lock.json vite.config.ts tsconfig.json \
    -newer "$out" -print -quit 2>/dev/null || true)"
  if [ -z "$newer" ]; then
    echo "build-page: $out is up to date"
    exit 0
  fi
fi

npm run build --silent
