#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go
# to the game (see build/blockfall --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

# Global best times: unless BLOCKFALL_SERVER already names a server, a local
# best-time server runs beside the game, its records in the per-user data
# folder, and stops when the game exits.
if [ -n "${BLOCKFALL_SERVER:-}" ]; then
  exec build/blockfall "$@"
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/Blockfall/Blockfall"
mkdir -p "$data"
secret_file="$data/server-secret"
if [ ! -s "$secret_file" ]; then
  # Made once and kept, so records stay signed with the same secret.
  (umask 077 && od -An -N32 -tx1 /dev/urandom | tr -d ' \n' >"$secret_file.tmp")
  mv "$secret_file.tmp" "$secret_file"
fi
chmod 600 "$secret_file"

log="$data/server.log"
# The server picks a free port and names it in its first log line.
build/blockfall-server --port 0 --threads 1 --db "$data/besttimes.sqlite" --secret-file "$secret_file" 2>"$log" &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

port=""
for _ in $(seq 200); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done

if [ -n "$port" ]; then
  export BLOCKFALL_SERVER="http://127.0.0.1:$port"
  BLOCKFALL_SECRET=$(cat "$secret_file")
  export BLOCKFALL_SECRET
else
  echo "run.sh: the best-time server did not start (see $log); playing without global best times" >&2
fi

status=0
build/blockfall "$@" || status=$?
exit "$status"
