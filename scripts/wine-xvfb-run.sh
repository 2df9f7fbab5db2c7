#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine with an X display made for the tests, for the tests that
# need windows, named in ORV_TEST_XVFB (which turns those tests on) for the Wine process only. The
# display is ORV_WINE_DISPLAY when the caller made one for the whole run (scripts/windows-tests.sh:
# the prefix's desktop process is already on it); else an Xvfb of its own on a free display (it picks
# one itself with -displayfd, never the session's), stopped when the program has ended.
#   scripts/wine-xvfb-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -n "${ORV_WINE_DISPLAY:-}" ]; then
  ORV_TEST_XVFB="$ORV_WINE_DISPLAY" exec "$here/wine-run.sh" "$@"
fi
if [ ! -x /usr/bin/Xvfb ]; then
  echo "wine-xvfb-run.sh: Xvfb is not installed (Debian's xvfb package)" >&2
  exit 2
fi
number_file="$(mktemp)"
/usr/bin/Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$number_file"' EXIT
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
number="$(head -n1 "$number_file")"
if [ -z "$number" ]; then
  echo "wine-xvfb-run.sh: Xvfb did not start" >&2
  exit 2
fi
status=0
ORV_WINE_DISPLAY=":$number" ORV_TEST_XVFB=":$number" "$here/wine-run.sh" "$@" || status=$?
exit "$status"
