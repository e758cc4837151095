#!/usr/bin/env bash
# Readies the Wine that runs the Windows tests: a private prefix in the build
# folder, made (wineboot -u) and its server kept running (wineserver -p)
# before CTest starts any Windows program. A server that a test started would
# inherit CTest's output pipes and keep CTest waiting long after the test.
# scripts/wine-stop.sh ends it.
set -euo pipefail
prefix=${1:?usage: wine-start.sh <prefix folder>}
export WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY=
wine64=/usr/lib/wine/wine64
[[ -x $wine64 ]] || wine64=$(command -v wine64 || command -v wine)
mkdir -p "$prefix"
# A server already running for this prefix (an earlier run) refuses to start
# a second one; it serves as well.
wineserver -p </dev/null >/dev/null 2>&1 || true
if [[ ! -f $prefix/system.reg ]]; then echo "making the Wine prefix $prefix (once)" >&2; fi
"$wine64" wineboot -u </dev/null >/dev/null 2>&1
