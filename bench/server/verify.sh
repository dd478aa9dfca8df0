#!/usr/bin/env bash
# Verified submissions per second (and per verify worker, one core each) for
# level 16 with its shipped solution as the run, and the find rate measured
# in the same run while verifications are queued, against finds without
# verification load. Not a test: it prints figures.
#   bench/server/verify.sh [build-dir]
# Environment: DURATION (of each phase, default 5s), ROUNDS (3), WORKERS
# (verify workers, default half the cores), FIND_CONNECTIONS (64),
# WRK_THREADS (4), LEVEL (16).
#
# Each loaded phase starts on a fresh database and sends the same run over
# and over: every submission is replayed in full (the server verifies before
# it compares), the first is stored ("ok verified"), the rest tie it and are
# kept, so the store's work is the same small part of each.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin=$build/blockfall-server
verify_bin=$build/blockfall-verify
duration=${DURATION:-5s}
rounds=${ROUNDS:-3}
cores=$(nproc)
workers=${WORKERS:-$(( cores / 2 > 0 ? cores / 2 : 1 ))}
find_connections=${FIND_CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-4}
level=${LEVEL:-16}
port=${SERVER_PORT:-18090}

for tool in wrk curl perl; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
for bin in "$server_bin" "$verify_bin"; do
  [ -x "$bin" ] || { echo "no $bin (build first, or pass the build folder)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/blockfall-verify-bench-XXXXXX)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT

secret="bench-secret-$$"
printf '%s\n' "$secret" >"$work/secret"
chmod 600 "$work/secret"

# The run: the shipped solution with the rules line after its scene-hash.
awk '{ print } /^scene-hash / { print "rules 1" }' "$root/data/replays/$level.replay" >"$work/run"
# The claimed time, as the verifier itself measures it.
claim=$("$verify_bin" --level "$level" --time 1 <"$work/run" || true)
time=${claim##*won in }
case "$claim" in
  "refused: wrong-time: won in "*) ;;
  *) echo "cannot learn the solution's time: $claim" >&2; exit 1 ;;
esac
check=$("$verify_bin" --level "$level" --time "$time" <"$work/run" || true)
[ "$check" = "verified" ] || { echo "the solution does not verify: $check" >&2; exit 1; }

# The add request with the run, built as the game builds it.
SECRET=$secret LEVEL=$level TIME=$time perl -MCompress::Zlib -MMIME::Base64 -MDigest::MD5=md5_hex -e '
  local $/; open(my $in, "<", $ARGV[0]) or die; my $run = <$in>;
  my $field = encode_base64(compress($run, 9), "");
  my ($level, $name, $time, $secret) = ($ENV{LEVEL}, "Bench", $ENV{TIME}, $ENV{SECRET});
  my $escape = sub { my $s = shift; $s =~ s/([^A-Za-z0-9_.~-])/sprintf("%%%02X", ord($1))/ge; $s };
  print "levelPost=$level&namePost=$name&timePost=", $escape->($time),
    "&hashPost=", md5_hex("$name$time$secret"),
    "&runPost=", $escape->($field),
    "&runHashPost=", md5_hex("$level\n$name\n$time\n$field$secret");
' "$work/run" >"$work/submit.body"
md5() { printf '%s' "$1" | md5sum | cut -c1-32; }
export FIND_BODY="levelPost=$level&hashPost=$(md5 "$level$secret")"
export SUBMIT_BODY_FILE="$work/submit.body"

start_server() { # database name
  "$server_bin" --port "$port" --bind 127.0.0.1 --db "$work/$1.sqlite" --secret-file "$work/secret" \
    --verifier "$verify_bin" --verify-workers "$workers" --verify-queue $(( workers * 4 )) \
    2>"$work/$1.log" &
  server_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
    sleep 0.1
  done
  echo "server did not start" >&2; cat "$work/$1.log" >&2; exit 1
}

rate() { awk '/^Requests\/sec:/ { print $2 }' "$1"; }
finds() { wrk -t"$wrk_threads" -c"$find_connections" -d"$duration" -s "$here/find.lua" "http://127.0.0.1:$port"; }
# Two submissions per worker in flight: the queue always holds runs.
submits() {
  wrk -t2 -c$(( workers * 2 )) -d"$duration" --timeout 60s -s "$here/verify.lua" "http://127.0.0.1:$port"
}

echo "== level $level, claimed time $time, run $(wc -c <"$work/run") bytes, field $(wc -c <"$work/submit.body") bytes"
echo "== $cores cores, $workers verify workers"

# One submission alone: its reply, for the record.
start_server single
reply=$(curl -s --data-binary @"$work/submit.body" -H 'Content-Type: application/x-www-form-urlencoded' \
  "http://127.0.0.1:$port/zarvel/add_time.php?")
echo "single submission: $reply"
[ "$reply" = "ok verified" ] || { echo "unexpected reply" >&2; cat "$work/single.log" >&2; exit 1; }
stop_server

# Rounds of finds alone, then finds while submissions keep the verification
# queue full, each on a fresh server and database: the machine's other load
# drifts, and alternating shows it in the spread instead of in the ratio.
for round in $(seq "$rounds"); do
  start_server "alone$round"
  finds >"$work/alone$round.wrk"
  stop_server

  start_server "loaded$round"
  submits >"$work/submits$round.wrk" &
  submits_pid=$!
  sleep 1 # let the queue fill
  finds >"$work/loaded$round.wrk"
  wait "$submits_pid"
  # CPU seconds of the reaped verifier children (cutime + cstime), so the
  # rate per core does not depend on what else the machine runs.
  child_cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($14 + $15) / hz }' "/proc/$server_pid/stat")
  stop_server

  verified=$(grep -c 'verify level [0-9]*: verified' "$work/loaded$round.log" || true)
  refused=$(grep -c 'verify level [0-9]*: \(refused\|failed\)' "$work/loaded$round.log" || true)
  [ "$refused" -eq 0 ] || echo "warning: $refused verifications did not verify" >&2
  seconds=$(awk '/requests in/ { v = $(NF-2); sub(/s,?$/, "", v); print v }' "$work/submits$round.wrk")
  printf '%s %s %s %s %s\n' "$verified" "$seconds" "$(rate "$work/alone$round.wrk")" "$(rate "$work/loaded$round.wrk")" \
    "$child_cpu" >>"$work/rounds"
done

echo
echo "load average before the last round: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %11s %11s %12s %13s %13s %6s\n' round verified/s "per worker" "per CPU-s" "finds alone" "finds loaded" ratio
awk -v w="$workers" '{ printf "%-6d %11.2f %11.2f %12.2f %13.0f %13.0f %6.2f\n", NR, $1 / $2, $1 / $2 / w, $1 / $5, $3, $4, $4 / $3 }' \
  "$work/rounds"
awk -v w="$workers" -v c="$cores" '{ v[NR] = $1 / $2; r[NR] = $4 / $3; p[NR] = $1 / $5 }
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    vm = median(v, NR); rm = median(r, NR); pm = median(p, NR)
    printf "median: %.2f verified submissions/s, %.2f per verify worker (%d workers, %d cores), %.2f per CPU second of the verifiers\n", vm, vm / w, w, c, pm
    printf "median find ratio while verifying: %.2f (goal >= 0.80: %s)\n", rm, (rm >= 0.8) ? "met" : "NOT met"
  }' "$work/rounds"
