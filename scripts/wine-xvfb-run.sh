#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine with an X display of its own, for the tests that need
# windows: Xvfb on a free display (it picks one itself with -displayfd, never the session's), named
# in DISPLAY and ORV_TEST_XVFB for the Wine process only, and stopped when the program has ended.
#   scripts/wine-xvfb-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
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
DISPLAY=":$number" ORV_TEST_XVFB=":$number" "$here/wine-run.sh" "$@" || status=$?
exit "$status"
