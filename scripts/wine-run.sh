#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine in a prefix of its own, made once on first use:
#   scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# CTest uses it as the emulator of the Windows build (PREFIX under the build folder).
# The program gets an X display only when ORV_WINE_DISPLAY names one made for the tests (an Xvfb of
# scripts/windows-tests.sh or scripts/wine-xvfb-run.sh), never the session's: every program under one
# wineserver must share the display of the prefix's desktop process, which the first of them starts.
# Wine's menu builder is off, so no launcher of a test reaches the Linux user's menus.
set -euo pipefail
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -n "${ORV_WINE_DISPLAY:-}" ]; then
  export DISPLAY="$ORV_WINE_DISPLAY"
else
  unset DISPLAY
fi
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "wine-run.sh: 64-bit Wine is not installed (Debian's wine and wine64 packages)" >&2
  exit 2
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  # Tests start in parallel: one of them makes the prefix, the others wait for it.
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1
    "$(dirname "$wine")/wineserver" --wait
  fi
  exec 9>&-
fi
exec "$wine" "$@"
