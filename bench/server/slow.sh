#!/usr/bin/env bash
# Slow clients against finds, at a low open-file limit (256 descriptors:
# 192 connections): addresses that hold connections by trickling in request
# heads that never end, while players each send one find on a connection of
# their own. Figure: finds answered 200 of those tried. Not a test: it
# prints figures.
#   bench/server/slow.sh [build-dir]
# Environment: DURATION (seconds per case, 5), FIND_CONNECTIONS (8 players
# at once, all from 127.0.0.1 and so within its per-client cap), SERVER_PORT (18095), NOFILE (256).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin=$build/blockfall-server
load_bin=$build/blockfall-load
seconds=${DURATION:-5}
finders=${FIND_CONNECTIONS:-8}
port=${SERVER_PORT:-18095}
nofile=${NOFILE:-256}

for bin in "$server_bin" "$load_bin"; do
  [ -x "$bin" ] || { echo "no $bin (build first, or pass the build folder)" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "missing: curl" >&2; exit 1; }

work=$(mktemp -d /tmp/blockfall-slow-XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
printf 'slow-bench-secret-%s\n' "$$" >"$work/secret"

# The server with the open-file limit lowered for it alone; a head timeout
# longer than a case, so only the connection limits decide.
(ulimit -n "$nofile" && exec "$server_bin" --port "$port" --db "$work/records.sqlite" --secret-file "$work/secret" \
  --threads 2 --head-timeout 60 2>"$work/server.err") &
server_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done
grep -o 'at most [0-9]* connections ([0-9]* per client)' "$work/server.err" || { cat "$work/server.err" >&2; exit 1; }

printf '%-34s %s\n' case "finds answered 200 of those tried"
for trickle in "0 1" "200 1" "600 8" "2000 64"; do
  set -- $trickle
  printf '%-34s ' "$1 trickling from $2 address(es)"
  "$load_bin" --port "$port" --secret-file "$work/secret" --connections "$finders" --threads 2 --seconds "$seconds" \
    --fresh 1 --trickle "$1" --trickle-addresses "$2" >"$work/load.txt" || true
  awk '$1 == "served" { print $2 " of " $7 }' "$work/load.txt"
  [ -z "${VERBOSE:-}" ] || { cat "$work/load.txt"; grep -v " 200 " "$work/server.err" | tail -5; }
  sleep 1  # the last case's connections go
done
echo "goal: every find tried answered 200 whatever the trickling"
