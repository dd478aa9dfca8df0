#!/usr/bin/env bash
# Find requests per second and 99th-percentile latency of blockfall-server
# at 64 keep-alive connections on loopback, against nginx serving a small
# static file in the same run as the reference. Not a test: it prints figures.
#   bench/server/run.sh [path/to/blockfall-server]
# Environment: DURATION (default 10s), CONNECTIONS (64), WRK_THREADS (4).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
server_bin=${1:-${BLOCKFALL_SERVER:-$here/../../build/blockfall-server}}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-4}
server_port=${SERVER_PORT:-18080}
nginx_port=${NGINX_PORT:-18081}

for tool in wrk nginx curl md5sum; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$server_bin" ] || { echo "no server binary at $server_bin (build first, or pass its path)" >&2; exit 1; }

work=$(mktemp -d /tmp/blockfall-bench-XXXXXX)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

secret="bench-secret-$$"
printf '%s\n' "$secret" >"$work/secret"
chmod 600 "$work/secret"
md5() { printf '%s' "$1" | md5sum | cut -c1-32; }

# --- blockfall-server, SQLite in the temp folder, seeded with records
"$server_bin" --port "$server_port" --bind 127.0.0.1 --db "$work/records.sqlite" \
  --secret-file "$work/secret" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$server_port/" && break
  sleep 0.1
done
for level in $(seq 1 20); do
  name="Player+$level"
  time="$level.5"
  curl -sf -o /dev/null --data "levelPost=$level&namePost=$(printf '%s' "$name" | sed 's/+/%2B/g')&timePost=$time&hashPost=$(md5 "$name$time$secret")" \
    "http://127.0.0.1:$server_port/zarvel/add_time.php?"
done
export FIND_BODY="levelPost=7&hashPost=$(md5 "7$secret")"
reply=$(curl -sf --data "$FIND_BODY" "http://127.0.0.1:$server_port/zarvel/find_time.php?")
echo "find reply: $reply"
[ "$reply" = "7,Player+7,7.5" ] || { echo "unexpected find reply" >&2; cat "$work/server.log" >&2; exit 1; }

# --- nginx with a static file about the size of a find reply
mkdir -p "$work/www" "$work/nginx"
printf '%s' "$reply" >"$work/www/find.txt"
chmod 755 "$work" "$work/www"
chmod 644 "$work/www/find.txt"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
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

run_wrk() { wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency "$@"; }
echo "== blockfall-server: POST find, $connections connections, $duration"
run_wrk -s "$here/find.lua" "http://127.0.0.1:$server_port" | tee "$work/server.wrk"
echo "== nginx: GET static file, $connections connections, $duration"
run_wrk "http://127.0.0.1:$nginx_port/find.txt" | tee "$work/nginx.wrk"

rate() { awk '/^Requests\/sec:/ { print $2 }' "$1"; }
p99() { awk '$1 == "99%" { print $2 }' "$1"; }
bad() { awk '/Non-2xx or 3xx responses:/ { print $5 } /Socket errors:/ { print "socket errors: " $0 }' "$1"; }
server_rate=$(rate "$work/server.wrk")
nginx_rate=$(rate "$work/nginx.wrk")
for f in server nginx; do
  if [ -n "$(bad "$work/$f.wrk")" ]; then echo "warning: $f: $(bad "$work/$f.wrk")" >&2; fi
done
echo
printf '%-18s %14s %12s\n' "" "requests/s" "p99"
printf '%-18s %14s %12s\n' "blockfall-server" "$server_rate" "$(p99 "$work/server.wrk")"
printf '%-18s %14s %12s\n' "nginx (static)" "$nginx_rate" "$(p99 "$work/nginx.wrk")"
awk -v s="$server_rate" -v n="$nginx_rate" 'BEGIN { r = s / n; printf "ratio server/nginx: %.2f (goal >= 0.50: %s)\n", r, (r >= 0.5) ? "met" : "NOT met" }'
