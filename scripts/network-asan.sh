#!/usr/bin/env bash
# Builds only the test programs whose code faces the network (server, client, net, data and the attack
# tests against the real orv-server) with AddressSanitizer and UndefinedBehaviorSanitizer, and runs them.
# CI runs this on every submission; `scripts/setup.sh debug-asan` builds the whole tree the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(net data client server attack)
targets=()
for program in "${programs[@]}"; do targets+=("${program}_tests"); done
cmake --preset debug-asan >/dev/null
cmake --build --preset debug-asan --target "${targets[@]}" orv-server
ctest --preset debug-asan -R "^($(IFS='|'; echo "${programs[*]}"))\$" -j "$(nproc)" --timeout 900
