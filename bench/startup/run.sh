#!/bin/sh
# Start-up time of the game in a window: from exec to its first presented
# frame (build/blockfall --exit-after-first-frame), beside the same measure
# for a bare SDL program that opens a window and presents once, taken in
# turns in the same run; prints the median, minimum and maximum of each in
# milliseconds.
#
#   bench/startup/run.sh [RUNS]        (default 21 runs of each)
#
# BUILD names the build folder (default build/). Without a DISPLAY it starts
# Xvfb on XVFB_DISPLAY (default :99) for the run. The game runs with a
# throwaway per-user folder, so no preferences are touched.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build}
RUNS=${1:-21}
GAME=$BUILD/blockfall
BARE=$BUILD/bench-startup-bare
[ -x "$GAME" ] || { echo "no $GAME: build the game first" >&2; exit 1; }

cc -O2 -o "$BARE" "$ROOT/bench/startup/bare_window.c" $(pkg-config --cflags --libs sdl2)

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
if [ -z "${DISPLAY:-}" ]; then
    DISPLAY=${XVFB_DISPLAY:-:99}
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    sleep 1
fi
export DISPLAY

# One run: milliseconds from just before exec to the printed present time.
measure() {
    start=$(date +%s%N)
    line=$("$@" 2>/dev/null | grep '^first frame presented at ' || true)
    [ -n "$line" ] || { echo "no first frame from: $*" >&2; exit 1; }
    echo "$line" | awk -v s="$start" '{ printf "%.2f\n", ($5 - s) / 1e6 }'
}

# Warm the file cache once for each, then take turns.
measure "$BARE" >/dev/null
measure "$GAME" --exit-after-first-frame --home "$WORK/home" >/dev/null
i=0
while [ "$i" -lt "$RUNS" ]; do
    measure "$BARE" >>"$WORK/bare"
    measure "$GAME" --exit-after-first-frame --home "$WORK/home" >>"$WORK/game"
    i=$((i + 1))
done

summary() {
    sort -n "$2" | awk -v name="$1" '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%-28s median %7.1f ms   min %7.1f   max %7.1f   (%d runs)\n", name, m, v[1], v[NR], NR }'
}
summary "bare SDL window" "$WORK/bare"
summary "blockfall first frame" "$WORK/game"
