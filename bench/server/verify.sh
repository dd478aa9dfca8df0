#!/usr/bin/env bash
# Verified submissions per second (and per verify worker, one core each) for
# level 16 with its shipped solution as the run, and the find rate measured
# in the same run while verifications are queued, against finds without
# verification load; then how long an honest upload from another address
# waits while one address floods the server. Not a test: it prints figures.
#   bench/server/verify.sh [build-dir]
# Environment: DURATION (of each phase, default 5s), ROUNDS (3), WORKERS
# (verify workers, default half the cores), FIND_CONNECTIONS (64),
# WRK_THREADS (4), LEVEL (16), HONEST_LEVEL (15), FLOOD (300 requests),
# VERIFY_FORK (on or off: the server's --verify-fork; default its own).
#
# Each loaded phase starts on a fresh database and sends the same run over
# and over, claiming 1 s: a claim that would beat any record, so every
# submission is replayed in full and refused as wrong-time, and nothing is
# stored (a true time would be kept from the record after the first, with
# no replay). The server allows the one benchmark address that many
# replays at once.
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

# The add request with a run, built as the game builds it.
build_body() { # level time run-file
SECRET=$secret LEVEL=$1 TIME=$2 perl -MCompress::Zlib -MMIME::Base64 -MDigest::MD5=md5_hex -e '
  local $/; open(my $in, "<", $ARGV[0]) or die; my $run = <$in>;
  my $field = encode_base64(compress($run, 9), "");
  my ($level, $name, $time, $secret) = ($ENV{LEVEL}, "Bench", $ENV{TIME}, $ENV{SECRET});
  my $escape = sub { my $s = shift; $s =~ s/([^A-Za-z0-9_.~-])/sprintf("%%%02X", ord($1))/ge; $s };
  print "levelPost=$level&namePost=$name&timePost=", $escape->($time),
    "&hashPost=", md5_hex("$name$time$secret"),
    "&runPost=", $escape->($field),
    "&runHashPost=", md5_hex("$level\n$name\n$time\n$field$secret");
' "$3"
}
build_body "$level" "$time" "$work/run" >"$work/submit.body"
build_body "$level" 1 "$work/run" >"$work/claim.body"
md5() { printf '%s' "$1" | md5sum | cut -c1-32; }
export FIND_BODY="levelPost=$level&hashPost=$(md5 "$level$secret")"
export SUBMIT_BODY_FILE="$work/claim.body"

start_server() { # database name [more flags]
  local name=$1
  shift
  "$server_bin" --port "$port" --bind 127.0.0.1 --db "$work/$name.sqlite" --secret-file "$work/secret" \
    --verifier "$verify_bin" --verify-workers "$workers" --verify-queue $(( workers * 4 )) \
    ${VERIFY_FORK:+--verify-fork "$VERIFY_FORK"} "$@" \
    2>"$work/$name.log" &
  server_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
    sleep 0.1
  done
  echo "server did not start" >&2; cat "$work/$name.log" >&2; exit 1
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

  start_server "loaded$round" --verify-per-client $(( workers * 8 ))
  submits >"$work/submits$round.wrk" &
  submits_pid=$!
  sleep 1 # let the queue fill
  finds >"$work/loaded$round.wrk"
  wait "$submits_pid"
  # CPU seconds of the reaped verifier children (cutime + cstime) and of
  # the live fork server with the runs it reaped, so the rate per core does
  # not depend on what else the machine runs.
  forked=$(cat /proc/"$server_pid"/task/*/children 2>/dev/null | tr ' ' '\n' | sed -n 's|^[0-9][0-9]*$|/proc/&/stat|p')
  child_cpu=$(awk -v hz="$(getconf CLK_TCK)" -v server="/proc/$server_pid/stat" '
    { sub(/^.*\) /, ""); total += $12 + $13 + $14 + $15; if (FILENAME == server) total -= $12 + $13 }
    END { print total / hz }' "/proc/$server_pid/stat" $forked)
  stop_server

  replayed=$(grep -c 'verify level [0-9]*: refused (wrong-time)' "$work/loaded$round.log" || true)
  other=$(grep -c 'verify level [0-9]*: \(verified\|failed\|refused ([a-vx-z]\)' "$work/loaded$round.log" || true)
  [ "$other" -eq 0 ] || echo "warning: $other replays did not end in wrong-time" >&2
  seconds=$(awk '/requests in/ { v = $(NF-2); sub(/s,?$/, "", v); print v }' "$work/submits$round.wrk")
  printf '%s %s %s %s %s\n' "$replayed" "$seconds" "$(rate "$work/alone$round.wrk")" "$(rate "$work/loaded$round.wrk")" \
    "$child_cpu" >>"$work/rounds"
done

echo
echo "load average before the last round: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %11s %11s %12s %13s %13s %6s\n' round replayed/s "per worker" "per CPU-s" "finds alone" "finds loaded" ratio
awk -v w="$workers" '{ printf "%-6d %11.2f %11.2f %12.2f %13.0f %13.0f %6.2f\n", NR, $1 / $2, $1 / $2 / w, $1 / $5, $3, $4, $4 / $3 }' \
  "$work/rounds"
awk -v w="$workers" -v c="$cores" '{ v[NR] = $1 / $2; r[NR] = $4 / $3; p[NR] = $1 / $5 }
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    vm = median(v, NR); rm = median(r, NR); pm = median(p, NR)
    printf "median: %.2f replayed submissions/s, %.2f per verify worker (%d workers, %d cores), %.2f per CPU second of the verifiers\n", vm, vm / w, w, c, pm
    printf "median find ratio while verifying: %.2f (goal >= 0.80: %s)\n", rm, (rm >= 0.8) ? "met" : "NOT met"
  }' "$work/rounds"

# An honest upload from another address while one address floods: FLOOD
# copies at once of the captured request (a true time the server holds
# already), then as many runs claiming a better time. The flooder gets its
# few replays; the rest of its requests are answered at once.
honest_level=${HONEST_LEVEL:-15}
flood=${FLOOD:-300}
awk '{ print } /^scene-hash / { print "rules 1" }' "$root/data/replays/$honest_level.replay" >"$work/honest.run"
honest_claim=$("$verify_bin" --level "$honest_level" --time 1 <"$work/honest.run" || true)
honest_time=${honest_claim##*won in }
build_body "$honest_level" "$honest_time" "$work/honest.run" >"$work/honest.body"
flood_config() { # body file
  for i in $(seq "$flood"); do
    [ "$i" -gt 1 ] && printf 'next\n'
    printf 'url = "http://127.0.0.1:%s/zarvel/add_time.php?"\ndata-binary = "@%s"\n' "$port" "$1"
    printf 'header = "Content-Type: application/x-www-form-urlencoded"\noutput = "/dev/null"\nwrite-out = "%%{http_code}\\n"\n'
  done
}
echo
printf '%-16s %8s %8s %8s %9s  %s\n' "flood of $flood" "200" "503" other "flood ms" "honest upload from 127.0.0.2"
for kind in resubmissions better-claims; do
  start_server "flood-$kind" --max-per-client $(( flood + 16 ))
  curl -s -o /dev/null --data-binary @"$work/submit.body" -H 'Content-Type: application/x-www-form-urlencoded' \
    "http://127.0.0.1:$port/zarvel/add_time.php?"
  body=$work/submit.body
  [ "$kind" = better-claims ] && body=$work/claim.body
  flood_config "$body" >"$work/flood.curl"
  flood_started=$(date +%s%N)
  { curl -s --no-progress-meter --parallel --parallel-immediate --parallel-max "$flood" -K "$work/flood.curl" \
      >"$work/flood-$kind.codes"; echo $(( ($(date +%s%N) - flood_started) / 1000000 )) >"$work/flood-$kind.ms"; } &
  flood_pid=$!
  sleep 0.02 # the flood under way
  honest=$(curl -s --interface 127.0.0.2 -w '\n%{time_total}' --data-binary @"$work/honest.body" \
    -H 'Content-Type: application/x-www-form-urlencoded' "http://127.0.0.1:$port/zarvel/add_time.php?")
  wait "$flood_pid" || true
  stop_server
  awk -v kind="$kind" -v took="$(cat "$work/flood-$kind.ms")" -v reply="${honest%$'\n'*}" -v seconds="${honest##*$'\n'}" \
    '{ n[$1 == 200 ? "ok" : $1 == 503 ? "busy" : "other"]++ }
    END { printf "%-16s %8d %8d %8d %9d  \"%s\" in %.0f ms\n", kind, n["ok"], n["busy"], n["other"], took, reply, seconds * 1000 }' \
    "$work/flood-$kind.codes"
done
