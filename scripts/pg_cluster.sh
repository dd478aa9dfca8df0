#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the store tests.
#   scripts/pg_cluster.sh start DIR   creates (if needed) and starts a cluster in DIR,
#                                     prints its URL and writes it to DIR/url
#   scripts/pg_cluster.sh stop DIR    stops it (DIR is left for the caller to remove)
# The cluster listens only on a Unix socket inside DIR (no TCP port), trusts
# local connections and skips fsync: it holds test data only. PG_DURABLE=1
# keeps fsync on (the server benchmark's durable writes).
# Use: export BLOCKFALL_TEST_PG_URL="$(scripts/pg_cluster.sh start /tmp/pg)"
set -euo pipefail

BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
PORT=${PG_PORT:-5432}

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)

# PostgreSQL refuses to run as root: use the postgres account then.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$command" in
start)
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "$0: no postgres user to run the cluster as" >&2; exit 1; }
    chown postgres: "$dir"
    # The postgres user must be able to reach DIR.
    if ! runuser -u postgres -- test -x "$dir"; then
      echo "$0: user postgres cannot enter $dir; use a directory under /tmp" >&2
      exit 1
    fi
  fi
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$BIN/initdb" -D "$dir/data" -U blockfall -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  durability="-c fsync=off -c full_page_writes=off"
  [ "${PG_DURABLE:-0}" = 1 ] && durability=""
  as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=$PORT $durability -c max_connections=200" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  url="postgresql://blockfall@/postgres?host=$dir&port=$PORT"
  echo "$url" >"$dir/url"
  echo "$url"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  fi
  ;;
*)
  usage
  ;;
esac
