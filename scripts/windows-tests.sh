#!/usr/bin/env bash
# Builds the 64-bit Windows programs (the libraries, their tests, orv-setup.exe, orv-agent.exe and
# orv-cli.exe) and runs their tests under Wine, in the build folder's own prefix, with an X server of
# their own (Xvfb) for what needs a display; then the Linux build's `wine` test: orv-cli.exe and
# orv-setup.exe against the Linux orv-server, beside the Linux programs, and orv-setup.exe's window on
# that display. ./test.sh runs it when Wine is installed. Arguments go to the Windows tests' ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows

prefix="$PWD/build-windows/wineprefix"
display_file="$(mktemp)"
xvfb_pid=""
finish() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$display_file"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  if grep -q . "$display_file"; then break; fi
  sleep 0.1
done
if ! grep -q . "$display_file"; then
  echo "windows-tests.sh: Xvfb did not start" >&2
  exit 1
fi
# Every Wine program of the run uses this display (scripts/wine-run.sh), the tests that need windows too.
export ORV_WINE_DISPLAY=":$(head -n 1 "$display_file")"
# One wineserver for every program that follows, with the prefix's services started once: otherwise
# each program waits seconds for a new server and its services. The prefix is made first (its first
# server let go); the services start with no standard streams, since they would hold those of the
# program that started them open for as long as they run, and CTest waits for a test's streams to end.
scripts/wine-run.sh "$prefix" wineboot </dev/null >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w
WINEPREFIX="$prefix" wineserver -p
scripts/wine-run.sh "$prefix" wineboot </dev/null >/dev/null 2>&1

ctest --preset windows -j "$(nproc)" --timeout 600 "$@"
cmake --preset default >/dev/null
cmake --build --preset default --target wine_tests
ctest --preset default -L '^wine$' --timeout 600
