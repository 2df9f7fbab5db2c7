#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Where clang is installed, the libFuzzer
# targets are built too (only they and what they link) and their seed corpora run through them once.
# Where 64-bit Wine is installed, the 64-bit Windows programs are built and their tests run under it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh default
ctest --preset default -LE '^wine$' -j "$(nproc)" --timeout 600 "$@"
if [ -x /usr/lib/wine/wine64 ]; then
  scripts/windows-tests.sh
fi
if command -v clang++ >/dev/null 2>&1; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target fuzzers
  ctest --preset fuzz -R '^fuzz_' -j "$(nproc)" --timeout 600
fi
