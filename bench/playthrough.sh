#!/bin/sh
# How much faster than real time a headless regression run plays: the sample game played
# through to its true ending by a replay (bench/true_ending.replay, what the end-to-end
# test of that ending plays), RUNS times one after the other (default 5), each from a fresh
# data folder. Prints each run's wall time and CPU time (user and system), then the minimum,
# median and maximum of the wall times and the ratio of the simulated time (frames × 16 ms)
# to each; the CPU times say what a busy machine's wall times hide.
#
#   bench/playthrough.sh [BUILD] [RUNS] [REPLAY]       e.g. VELMOR=old/velmor bench/playthrough.sh
#
# VELMOR names another engine binary to time (a copy of an older build, to compare one
# after the other on the same machine); OPTIONS adds switches (--trace=FILE, --audio=FILE).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-5}
replay=${3:-$here/true_ending.replay}
game=$(cd "$build/bin" && pwd)
velmor=${VELMOR:-$game/velmor}
frame_ms=16

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

# One run from a fresh data folder; its exit code must be 0.
play() {
    rm -rf "$scratch/xdg"
    XDG_DATA_HOME=$scratch/xdg "$velmor" --headless --game="$game" --replay="$replay" \
        --frame-ms=$frame_ms "$@" </dev/null 2>"$scratch/stderr" || {
        echo "velmor failed (exit $?):" >&2
        cat "$scratch/stderr" >&2
        exit 1
    }
}

# The CPU seconds (user and system) of the finished children so far: the second line of
# `times`, "1m2.5s 0m0.25s".
# It runs in the shell itself: a subshell has its own children.
children_cpu() {
    times >"$scratch/times_now"
    awk 'NR == 2 {
        t = 0
        for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
        print t
    }' "$scratch/times_now"
}

# The frames the replay plays: the last frame of a traced run (not timed).
play --trace="$scratch/trace" --shots="$scratch"
frames=$(tail -n 1 "$scratch/trace" | sed 's/^F\([0-9]*\) .*/\1/')
simulated=$(awk "BEGIN { printf \"%.1f\", $frames * $frame_ms / 1000 }")
echo "$frames frames, $simulated s simulated; load: $(cut -d ' ' -f 1-3 /proc/loadavg)"

i=0
: >"$scratch/times"
while [ "$i" -lt "$runs" ]; do
    children_cpu >"$scratch/before"
    start=$(date +%s%N)
    # OPTIONS is split into its switches on purpose.
    # shellcheck disable=SC2086
    play --shots="$scratch" ${OPTIONS:-}
    end=$(date +%s%N)
    children_cpu >"$scratch/after"
    cpu=$(cat "$scratch/after" "$scratch/before" | awk 'NR == 1 { a = $1 } NR == 2 { print a - $1 }')
    awk "BEGIN { printf \"%.3f\n\", ($end - $start) / 1e9 }" | tee -a "$scratch/times" |
        awk -v cpu="$cpu" '{ printf "wall %.3f s  cpu %.3f s\n", $1, cpu }'
    i=$((i + 1))
done

sort -n "$scratch/times" | awk -v sim="$simulated" '
    { t[NR] = $1 }
    END {
        med = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "wall s   min %.3f  median %.3f  max %.3f\n", t[1], med, t[NR]
        printf "× real   max %.0f  median %.0f  min %.0f\n", sim / t[1], sim / med, sim / t[NR]
    }'
