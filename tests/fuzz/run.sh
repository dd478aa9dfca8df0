#!/usr/bin/env bash
# One fuzz target as a test: every seed, then SECONDS of new inputs.
#   run.sh BINARY SECONDS WORKDIR SEEDDIR...
# New inputs go to a fresh WORKDIR/new, so seeds and earlier runs stay as
# they are; a crashing input is kept in WORKDIR and named in the output.
set -euo pipefail
binary=$1 seconds=$2 work=$3
shift 3
rm -rf "$work/new"
mkdir -p "$work/new"
seeds=()
for d in "$@"; do [ -d "$d" ] && seeds+=("$d"); done
exec "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/new" "${seeds[@]}"
