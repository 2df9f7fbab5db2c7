#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine in a prefix of its own, made once on first use:
#   scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# CTest uses it as the emulator of the Windows build (PREFIX under the build folder).
set -euo pipefail
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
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
