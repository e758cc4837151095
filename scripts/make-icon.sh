#!/usr/bin/env bash
# Draws the program's icon (a folder with a "Z" on a blue tile) and writes
# resources/internal/zelmo.ico with the sizes title bars and panels ask for, and
# resources/internal/zelmo.png (256 px) for the Linux desktop's launchers.
# Run by hand when the icon changes; the .ico is kept in the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/convert -size 256x256 xc:none \
  \( -size 256x256 gradient:'#3b82f6'-'#1d4ed8' \) -compose over -composite \
  \( -size 256x256 xc:none -fill white -draw "roundrectangle 0,0 255,255 48,48" \) -compose DstIn -composite \
  -fill '#fde68a' -draw "roundrectangle 44,70 120,110 10,10" \
  -fill '#fbbf24' -draw "roundrectangle 44,84 212,196 14,14" \
  -fill '#fcd34d' -draw "roundrectangle 44,100 212,196 14,14" \
  -fill '#1d4ed8' -stroke '#1d4ed8' -strokewidth 14 \
  -draw "line 92,124 164,124" -draw "line 164,124 92,172" -draw "line 92,172 164,172" \
  "$tmp/icon256.png"
/usr/bin/convert "$tmp/icon256.png" -define icon:auto-resize=256,64,48,32,24,16 \
  "$root/resources/internal/zelmo.ico"
/usr/bin/convert "$tmp/icon256.png" -depth 8 -define png:color-type=6 "$root/resources/internal/zelmo.png"
