#!/usr/bin/env bash
# Ends the Wine server that scripts/wine-start.sh started for this prefix.
prefix=${1:?usage: wine-stop.sh <prefix folder>}
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
