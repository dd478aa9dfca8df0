#!/bin/sh
# The game's resident memory over a long session: level 50 played headless
# with no input (the hero is caught and the level reloads hundreds of times
# an hour) for one hour and for ten hours of game time; prints the peak
# resident size of each and the difference. Not a test: it prints figures.
#
#   bench/memory/run.sh            BUILD names the build folder (build/)
#
# Goal: ten hours within 2 MB of one hour.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build}
GAME=$BUILD/blockfall
[ -x "$GAME" ] || { echo "no $GAME: build the game first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (scripts/install-deps.sh)" >&2; exit 1; }
home=$(mktemp -d /tmp/blockfall-memory-XXXXXX)
trap 'rm -rf "$home"' EXIT

peak() {
  ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    /usr/bin/time -f "%M %e" -o "$home/time" "$GAME" --headless --home "$home" --scene "Level 50" --seconds "$1" >/dev/null 2>&1
  cat "$home/time"
}
set -- $(peak 3600)
one=$1 oneSeconds=$2
set -- $(peak 36000)
ten=$1 tenSeconds=$2
echo "level 50, headless, no input: peak resident memory"
printf '  1 h of game time   %6d KB  (%s s)\n' "$one" "$oneSeconds"
printf ' 10 h of game time   %6d KB  (%s s)\n' "$ten" "$tenSeconds"
printf ' difference          %6d KB  (goal: within 2048 KB)\n' $((ten - one))
