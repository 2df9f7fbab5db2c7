#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh default
ctest --preset default -j "$(nproc)" --timeout 600 "$@"
