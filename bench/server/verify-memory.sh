#!/usr/bin/env bash
# Peak memory (ru_maxrss, through GNU time) and wall time of one
# blockfall-verify on runs of level 5: its shipped solution, a long honest
# run (the solution after some 34000 idle frames, about 575 s, just inside
# the verifier's 600 s), and a flood (4 MiB of frames of "0", about 2.1
# million frames: a few KiB once compressed). Not a test: it prints figures.
#   bench/server/verify-memory.sh [build-dir]...
# Several build folders are measured one after the other (before and after
# a change).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# -gt 0 ] || set -- "$root/build"
level=5
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (GNU time)" >&2; exit 1; }

work=$(mktemp -d /tmp/blockfall-verify-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT

awk '{ print } /^scene-hash / { print "rules 1" }' "$root/data/replays/$level.replay" >"$work/solution"
# The idle frames go after the first frame: the level waits, then the
# solution plays as before.
awk 'NR > 1 && !done && /^0\./ { print; for (i = 0; i < 34000; ++i) print "0.016666668 m=0,0 p=0,0"; done = 1; next } { print }' \
  "$work/solution" >"$work/long"
perl -e '
  my ($solution, $cap) = @ARGV;
  open(my $in, "<", $solution) or die;
  my $head = "";
  while (<$in>) { last if /^0\./; $head .= $_; }
  print $head, "0\n" x int(($cap - length($head)) / 2);
' "$work/solution" $((4 << 20)) >"$work/flood"

printf '%-40s %-9s %8s %12s  %s\n' build run frames "peak KiB" "seconds, verdict"
for build in "$@"; do
  verify=$build/blockfall-verify
  [ -x "$verify" ] || { echo "no $verify" >&2; exit 1; }
  for run in solution long flood; do
    frames=$(grep -c '^0' "$work/$run" || true)
    # Claimed as played, so honest runs verify.
    played=$("$verify" --level $level --time 1 <"$work/$run" || true)
    claim=${played##*won in }
    [ "$claim" != "$played" ] || claim=1
    /usr/bin/time -f '%M %e' -o "$work/usage" "$verify" --level $level --time "$claim" <"$work/$run" >"$work/verdict" || true
    # The figures are the last line (a refusal's exit status comes first).
    read -r peak seconds < <(tail -1 "$work/usage")
    printf '%-40s %-9s %8s %12s  %s, %s\n' "$build" "$run" "$frames" "$peak" "$seconds" "$(head -c 70 "$work/verdict")"
  done
done
