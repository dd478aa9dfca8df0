#!/usr/bin/env bash
# blockfall-server under load, in one run, side by side with nginx serving a
# small static file (the reference), each figure over ROUNDS rounds:
#   1. finds per second and p99 (wrk), against nginx;
#   2. durable writes per second (every write a strictly better time, each
#      acknowledged after its batch's sync) on SQLite, then on PostgreSQL in
#      a throwaway cluster with fsync on (skipped when initdb is missing);
#   3. 95% finds and 5% writes for SOAK seconds: errors, find p99 and the
#      server's memory (RSS) over time.
# Not a test: it prints figures.
#   bench/server/run.sh [path/to/build]
# Environment: ROUNDS (3), DURATION (10s), SOAK (60), CONNECTIONS (64),
# WRK_THREADS (4), WORKERS (4: the server's event loops and nginx's worker
# processes alike), SERVER_PORT (18080), NGINX_PORT (18081).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin=$build/blockfall-server
load_bin=$build/blockfall-load
rounds=${ROUNDS:-3}
duration=${DURATION:-10s}
seconds=${duration%s}
soak=${SOAK:-60}
connections=${CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-4}
workers=${WORKERS:-4}
server_port=${SERVER_PORT:-18080}
nginx_port=${NGINX_PORT:-18081}
pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}

for tool in wrk nginx curl md5sum; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
for bin in "$server_bin" "$load_bin"; do
  [ -x "$bin" ] || { echo "no $bin (build first, or pass the build folder)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/blockfall-bench-XXXXXX)
chmod 755 "$work"
server_pid=""
nginx_pid=""
pg_dir=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
cleanup() {
  stop_server
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  if [ -n "$pg_dir" ]; then bash "$root/scripts/pg_cluster.sh" stop "$pg_dir" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

secret="bench-secret-$$"
printf '%s\n' "$secret" >"$work/secret"
chmod 600 "$work/secret"
md5() { printf '%s' "$1" | md5sum | cut -c1-32; }

# start_server DATABASE: the server with its request log in a file, as it
# would run in production; waits until it answers.
start_server() {
  "$server_bin" --port "$server_port" --bind 127.0.0.1 --db "$1" --secret-file "$work/secret" \
    --max-level 100000 --threads "$workers" --log "$work/requests.log" --log-max-mb 64 2>"$work/server.err" &
  server_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$server_port/" && return 0
    sleep 0.1
  done
  echo "the server did not start:" >&2
  cat "$work/server.err" >&2
  exit 1
}

seed_records() {
  for level in $(seq 1 20); do
    local name="Player+$level" time="$level.5"
    curl -sf -o /dev/null --data "levelPost=$level&namePost=$(printf '%s' "$name" | sed 's/+/%2B/g')&timePost=$time&hashPost=$(md5 "$name$time$secret")" \
      "http://127.0.0.1:$server_port/zarvel/add_time.php?"
  done
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); server and nginx: $workers workers each"
start_server "$work/records.sqlite"
seed_records
export FIND_BODY="levelPost=7&hashPost=$(md5 "7$secret")"
reply=$(curl -sf --data "$FIND_BODY" "http://127.0.0.1:$server_port/zarvel/find_time.php?")
[ "$reply" = "7,Player+7,7.5" ] || { echo "unexpected find reply: $reply" >&2; exit 1; }

# --- nginx with a static file the size of a find reply
mkdir -p "$work/www" "$work/nginx"
printf '%s' "$reply" >"$work/www/find.txt"
chmod 755 "$work/www"
chmod 644 "$work/www/find.txt"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes $workers;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -e "$work/nginx/error.log" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/find.txt" && break
  sleep 0.1
done

rate() { awk '/^Requests\/sec:/ { print $2 }' "$1"; }
# wrk prints latencies as 812.00us, 1.23ms or 1.02s: in milliseconds.
p99() {
  awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } \
    else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 }; printf "%.3f", v }' "$1"
}
errors() { awk '/Non-2xx or 3xx responses:/ { n += $5 } /Socket errors:/ { n += 1 } END { print n + 0 }' "$1"; }

echo
echo "== 1. finds: blockfall-server POST find vs nginx GET static file, wrk -t$wrk_threads -c$connections -d$duration"
printf '%-7s %16s %12s %8s %16s %12s %8s %8s\n' round "server req/s" "p99 ms" errors "nginx req/s" "p99 ms" errors ratio
for round in $(seq "$rounds"); do
  wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency -s "$here/find.lua" "http://127.0.0.1:$server_port" >"$work/server.wrk"
  wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency "http://127.0.0.1:$nginx_port/find.txt" >"$work/nginx.wrk"
  s=$(rate "$work/server.wrk"); n=$(rate "$work/nginx.wrk")
  printf '%-7s %16s %12s %8s %16s %12s %8s %8s\n' "$round" "$s" "$(p99 "$work/server.wrk")" "$(errors "$work/server.wrk")" \
    "$n" "$(p99 "$work/nginx.wrk")" "$(errors "$work/nginx.wrk")" "$(awk -v s="$s" -v n="$n" 'BEGIN { printf "%.2f", s / n }')"
done
echo "goal: ratio >= 1.00, server p99 <= 2 ms"

# write_rounds LABEL: ROUNDS rounds of writes only, each round on levels of
# its own so every write stores a strictly better time.
write_rounds() {
  echo
  echo "== 2. durable writes, $1: blockfall-load, $wrk_threads threads, $connections connections, ${seconds}s"
  for round in $(seq "$rounds"); do
    printf 'round %s  ' "$round"
    "$load_bin" --port "$server_port" --secret-file "$work/secret" --connections "$connections" \
      --threads "$wrk_threads" --seconds "$seconds" --write-every 1 --write-levels-from $((1000 * round)) \
      | grep -E '^(writes|errors)' | tr '\n' ' '
    echo
  done
}
write_rounds "SQLite (WAL, synchronous=FULL, one sync per batch)"
stop_server

if [ -x "$pg_bin/initdb" ]; then
  pg_dir="$work/pg"
  mkdir -p "$pg_dir"
  if pg_url=$(PG_DURABLE=1 PG_BIN="$pg_bin" bash "$root/scripts/pg_cluster.sh" start "$pg_dir"); then
    start_server "$pg_url"
    write_rounds "PostgreSQL (throwaway cluster, fsync on, one transaction per batch)"
    stop_server
  else
    echo "PostgreSQL cluster did not start: PostgreSQL figures skipped" >&2
  fi
  bash "$root/scripts/pg_cluster.sh" stop "$pg_dir" >/dev/null 2>&1 || true
  pg_dir=""
else
  echo
  echo "== 2. durable writes, PostgreSQL: skipped (no $pg_bin/initdb)"
fi

echo
echo "== 3. soak: 95% finds, 5% writes, ${soak}s, $wrk_threads threads, $connections connections (SQLite)"
rm -f "$work/records.sqlite"*
start_server "$work/records.sqlite"
seed_records
"$load_bin" --port "$server_port" --secret-file "$work/secret" --connections "$connections" --threads "$wrk_threads" \
  --seconds "$soak" --write-every 20 >"$work/soak.txt" &
load_pid=$!
rss=()
while kill -0 "$load_pid" 2>/dev/null; do
  rss+=("$(awk '/^VmRSS:/ { print $2 }' "/proc/$server_pid/status")")
  sleep 5
done
soak_status=0
wait "$load_pid" || soak_status=$?
cat "$work/soak.txt"
echo "server RSS (kB) every 5 s: ${rss[*]}"
[ "$soak_status" -eq 0 ] && echo "no errors" || echo "ERRORS in the soak (see above)"
echo "goal: no error of any kind, find p99 <= 3 ms, memory flat"
echo "request log after the soak: $(du -ck "$work"/requests.log* | tail -1 | cut -f1) kB in $(ls "$work"/requests.log* | wc -l) file(s)"
