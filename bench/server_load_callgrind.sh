#!/usr/bin/env bash
# The instructions orv-server executes per relayed message and per catalog query batch of
# bench/server_load's traffic, counted by callgrind, for one or more builds of orv-server side by
# side. Instruction counts do not move with the machine's load, so builds compare to a fraction of
# a percent where wall-clock rates move by tens of percent.
#
#   bench/server_load_callgrind.sh DRIVER_BUILD SERVER_BUILD...
#
# DRIVER_BUILD is a build folder of this tree whose bench/bench_server_load drives the load
# (--count); each SERVER_BUILD is a build folder with server/orv-server, say one of an older
# commit. Every server runs four times under callgrind, over a fresh data folder each time: R and
# 2R message rounds, B and 2B batch rounds (a message round is 200 relayed messages, a batch round
# 20 batches; the 200 messaging clients log in every time). The differences take away the start,
# the logins and the stop:
#   per message = (I(2R, 0) - I(R, 0)) / 200R,   per batch = (I(0, 2B) - I(0, B)) / 20B
# Two patterns: "apart" sends each message or batch once the last is through (the paced load),
# "together" a whole round before reading its answers (the saturated load).
# Environment: ROUNDS (R, default 100), BATCH_ROUNDS (B, default 20), REPEATS (default 2: each
# figure measured that many times, to show how far the counts repeat), PATTERNS (default
# "apart together").
set -euo pipefail
if [ $# -lt 2 ]; then
    sed -n '2,20s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
driver="$(realpath "$1")/bench/bench_server_load"
shift
rounds=${ROUNDS:-100}
batch_rounds=${BATCH_ROUNDS:-20}
repeats=${REPEATS:-2}
patterns=${PATTERNS:-apart together}
work=$(mktemp -d /tmp/orv-callgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Instructions of one server run: the driver finds orv-server through ORV_BINARY_DIR, where a
# wrapper starts the real one under callgrind.
count() {
    local server=$1 pattern=$2 messages=$3 batches=$4
    rm -rf "$work/bin" "$work/out"
    mkdir -p "$work/bin/server"
    printf '#!/bin/sh\nexec valgrind -q --tool=callgrind --callgrind-out-file=%s "%s" "$@"\n' \
        "$work/out" "$server/server/orv-server" >"$work/bin/server/orv-server"
    chmod +x "$work/bin/server/orv-server"
    local mode=""
    [ "$pattern" = together ] && mode=together
    ORV_BINARY_DIR="$work/bin" "$driver" --count "$messages" "$batches" $mode >&2 || return 1
    awk '/^summary:/ { print $2 }' "$work/out"
}

printf '%-36s %-9s %4s %15s %15s\n' "server build" "pattern" "run" "Ir per message" "Ir per batch"
for pattern in $patterns; do
    first_message="" first_batch=""
    for build in "$@"; do
        build=$(realpath "$build")
        for run in $(seq "$repeats"); do
            messages=$(count "$build" "$pattern" "$rounds" 0) &&
                more_messages=$(count "$build" "$pattern" $((2 * rounds)) 0) &&
                batches=$(count "$build" "$pattern" 0 "$batch_rounds") &&
                more_batches=$(count "$build" "$pattern" 0 $((2 * batch_rounds))) || exit 1
            read -r message batch < <(awk -v m="$messages" -v mm="$more_messages" -v b="$batches" \
                -v bb="$more_batches" -v r="$rounds" -v br="$batch_rounds" \
                'BEGIN { printf "%.1f %.1f\n", (mm - m) / (200 * r), (bb - b) / (20 * br) }')
            printf '%-36s %-9s %4s %15s %15s\n' "$build" "$pattern" "$run" "$message" "$batch"
            if [ -z "$first_message" ]; then
                first_message=$message first_batch=$batch
            else
                awk -v m="$message" -v b="$batch" -v fm="$first_message" -v fb="$first_batch" \
                    'BEGIN { printf "%-36s %-9s %4s %15.4f %15.4f\n", "  ratio to the first", "", "", m / fm, b / fb }'
            fi
        done
    done
done
