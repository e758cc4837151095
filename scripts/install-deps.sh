#!/usr/bin/env bash
# Installs every Debian package that building Zelmo and running its tests need.
# Idempotent and quick when all is present: the package lists are refreshed only
# when something is missing. Safe to run before every build.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build pkg-config g++ clang-format clang-tidy
  # libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev nlohmann-json3-dev
  libsqlite3-dev zlib1g-dev libpcre2-dev libicu-dev libcurl4-openssl-dev
  libpoppler-cpp-dev libzip-dev libexpat1-dev libxlsxwriter-dev
  libtesseract-dev libleptonica-dev tesseract-ocr-jpn tesseract-ocr-eng
  libarchive-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the list's file icons: the desktop's icon themes and the SVG loader of
  # their scalable pictures
  adwaita-icon-theme hicolor-icon-theme librsvg2-common
  # the Windows program: mingw-w64, its zlib, Debian's source packages of the
  # other libraries (dpkg-source unpacks them, tclsh makes SQLite's one-file
  # source), and Wine to run its tests
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev tcl wine wine64
  # test peers
  xvfb xauth xclip xdotool chromium fonts-noto-cjk
  python3-aiosmtpd python3-openpyxl poppler-utils ripgrep
  fuse3 libfuse3-dev imagemagick
  # the installer's shortcuts: checked by desktop-file-validate, and the
  # desktop's menu database refreshed by update-desktop-database
  desktop-file-utils
  # page build
  nodejs
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js may come from another source than Debian; only its presence matters.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs}")
else
  missing+=(npm)
fi
read -r -a missing <<<"${missing[*]}"

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
