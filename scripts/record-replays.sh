#!/usr/bin/env bash
# Re-records the shipped replays from their input scripts: data/replays/N.script
# (or N-what.script) drives build index N headless and --record writes
# data/replays/N.replay. Scripts named N-touch*.script play with the touch
# controls (--touch; their replays say so). Run after changing a level or
# its script.
set -euo pipefail
cd "$(dirname "$0")/.."
for script in data/replays/*.script; do
    name=$(basename "$script" .script)
    level=${name%%-*}
    touch=()
    [[ $name == *-touch* ]] && touch=(--touch)
    build/blockfall --headless --seed 1 --scene "$level" "${touch[@]}" --input-script "$script" \
        --record "data/replays/$name.replay" >/dev/null
    echo "recorded data/replays/$name.replay"
done
